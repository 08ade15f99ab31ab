// Client opcode 58: the envelope's version and length, the payload in hex, and the frame the
// arena twin reads from it, or "invalid" when it breaks a rule.
#include <tools/net/fakegameserver/clientdecoders.h>

#include <tools/arena/twincodec.h>

namespace fgs {

namespace {

// Writes the frame's kind as a word and then its numbers. ArenaMatchServer::onFrame picks these
// out by position, so their order must not change without changing it too: for "move" the sequence
// is word 2 and the directions are word 3.
void logFrame(const arenatwin::ClientFrame& f, FieldLog& log)
{
    switch(f.type) {
    case 2:
        log.word("move").num(static_cast<uint32_t>(f.revision)).num(static_cast<uint32_t>(f.sequence));
        log.num(f.directions).num(static_cast<uint32_t>(f.serverTimeMs));
        break;
    case 3:
        log.word("facing").num(static_cast<uint32_t>(f.revision)).num(static_cast<uint32_t>(f.sequence));
        log.num(f.facing);
        break;
    case 5:
        log.word("fire").num(static_cast<uint32_t>(f.revision)).num(static_cast<uint32_t>(f.sequence));
        log.word(std::to_string(f.x)).word(std::to_string(f.y));
        break;
    case 32: log.word("hello"); break;
    case 33: log.word("readyResponse").num(static_cast<uint32_t>(f.offerId)).num(f.accept); break;
    case 34: log.word("leave").num(static_cast<uint32_t>(f.matchId)); break;
    default: log.word("type").num(f.type); break;
    }
}

void decodeArenaEnvelope(ByteReader& in, const SessionConfig&, FieldLog& log)
{
    const uint32_t version = in.u8();
    const uint32_t length = in.u16();
    const std::string payload = in.take(length);
    // Logged before the payload is judged, so the bytes of a refused frame can still be seen in
    // the log.
    log.num(version).num(length).word(toHex(payload));
    const std::optional<arenatwin::ClientFrame> frame =
        arenatwin::readClientPayload(arenatwin::Bytes(payload.begin(), payload.end()));
    // Both conditions count: a readable payload in an envelope of another version is logged as
    // invalid as well.
    if(version != 1 || !frame)
        log.word("invalid");
    else
        logFrame(*frame, log);
}

} // namespace

// The match server looks for lines that begin with this opcode number.
void registerArenaDecoders(ClientDecoderTable& table)
{
    table[58] = {"arena", nullptr, decodeArenaEnvelope};
}

} // namespace fgs
