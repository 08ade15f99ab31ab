#pragma once

#include <array>
#include <string>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/sessionconfig.h>

namespace fgs {

// Renders the fields of one client message after its opcode, space separated: numbers in
// decimal, texts in double quotes, positions as x,y,z.
class FieldLog
{
public:
    FieldLog& num(uint32_t value);
    FieldLog& text(const std::string& value);
    // A bare token (a label).
    FieldLog& word(const std::string& value);
    FieldLog& pos(ByteReader& in);
    // Reads and logs fields by a layout of space-separated tokens: u8 u16 u32 str pos.
    FieldLog& layout(ByteReader& in, const std::string& tokens);
    const std::string& str() const { return m_text; }

private:
    void separate();
    std::string m_text;
};

// A decoder reads the fields after the opcode into the log. Decoders with a fixed shape give a
// layout instead and leave `decode` empty.
using ClientDecodeFunction = void (*)(ByteReader& in, const SessionConfig& config, FieldLog& log);
struct ClientDecoder
{
    const char* name = nullptr;
    const char* layout = nullptr;
    ClientDecodeFunction decode = nullptr;
};
using ClientDecoderTable = std::array<ClientDecoder, 256>;

// Decoder groups, one per source file; decoderTable() calls each once. A group that is not
// written yet registers nothing.
void registerSessionDecoders(ClientDecoderTable& table); // sessiondecoders.cpp: 15 20 29 30 50
void registerActionDecoders(ClientDecoderTable& table);  // actiondecoders.cpp: the player's actions
void registerAbilityDecoders(ClientDecoderTable& table); // abilitydecoders.cpp: ability sends
void registerArenaDecoders(ClientDecoderTable& table);   // arenadecoders.cpp: 58
const ClientDecoderTable& decoderTable();

// One line for one client message other than the login: "<opcode> <name> <fields>", with
// " cut short" or " +N unread" appended when the fields do not fit the message, and
// "<opcode> unknown <hex>" for an opcode without a decoder.
std::string decodeClientMessage(const std::string& body, const SessionConfig& config);

} // namespace fgs
