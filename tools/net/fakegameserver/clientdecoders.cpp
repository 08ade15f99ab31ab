/*
 * Turns one client message into a readable log line. The first byte picks an entry from a table of
 * 256 decoders, whose function or layout string reads the fields through a ByteReader into a
 * FieldLog. Messages that are empty, unknown, too short or too long still give a line instead of
 * an error.
 */
#include <tools/net/fakegameserver/clientdecoders.h>

#include <sstream>

namespace fgs {

void FieldLog::separate()
{
    if(!m_text.empty())
        m_text.push_back(' ');
}

FieldLog& FieldLog::num(uint32_t value)
{
    separate();
    m_text += std::to_string(value);
    return *this;
}

FieldLog& FieldLog::text(const std::string& value)
{
    separate();
    m_text += "\"" + value + "\"";
    return *this;
}

FieldLog& FieldLog::word(const std::string& value)
{
    separate();
    m_text += value;
    return *this;
}

FieldLog& FieldLog::pos(ByteReader& in)
{
    // All three parts are read before anything is appended, so a position cut short leaves neither
    // a partial value nor a stray space in the log.
    const uint32_t x = in.u16();
    const uint32_t y = in.u16();
    const uint32_t z = in.u8();
    separate();
    m_text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
    return *this;
}

FieldLog& FieldLog::layout(ByteReader& in, const std::string& tokens)
{
    std::istringstream words(tokens);
    std::string token;
    while(words >> token) {
        // An unknown token throws std::logic_error, which decodeClientMessage does not catch: a
        // misspelt layout is a programming error, not a bad message.
        if(token == "u8")
            num(in.u8());
        else if(token == "u16")
            num(in.u16());
        else if(token == "u32")
            num(in.u32());
        else if(token == "str")
            text(in.str());
        else if(token == "pos")
            pos(in);
        else
            throw std::logic_error("unknown layout token " + token);
    }
    return *this;
}

const ClientDecoderTable& decoderTable()
{
    // Built once, on the first call. The braces set every entry to null, so an opcode no group
    // registers keeps a null name and is logged as unknown.
    static const ClientDecoderTable table = [] {
        ClientDecoderTable built{};
        registerSessionDecoders(built);
        registerActionDecoders(built);
        registerAbilityDecoders(built);
        registerArenaDecoders(built);
        return built;
    }();
    return table;
}

std::string decodeClientMessage(const std::string& body, const SessionConfig& config)
{
    if(body.empty())
        return "empty message";
    // The cast to unsigned keeps the index within 0 to 255, which matches the table's size.
    const int opcode = static_cast<uint8_t>(body[0]);
    const ClientDecoder& decoder = decoderTable()[static_cast<size_t>(opcode)];
    std::string line = std::to_string(opcode);
    if(!decoder.name)
        return line + " unknown " + toHex(body.substr(1));
    line += " ";
    line += decoder.name;
    ByteReader in(body.substr(1));
    FieldLog log;
    try {
        // The function wins when an entry has both. With neither, no field is read and the whole
        // body is counted as unread below.
        if(decoder.decode)
            decoder.decode(in, config, log);
        else if(decoder.layout)
            log.layout(in, decoder.layout);
    } catch(const ShortRead&) {
        // Fields read before the end are kept: layout "u8 u16" on the bytes 05 01 logs 5, then cut
        // short.
        return line + (log.str().empty() ? "" : " " + log.str()) + " cut short";
    }
    if(!log.str().empty())
        line += " " + log.str();
    if(in.left() > 0)
        line += " +" + std::to_string(in.left()) + " unread";
    return line;
}

} // namespace fgs
