#include <tools/net/fakegameserver/loginrecords.h>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs::records {

namespace {

constexpr int kNewSpeedFormula = 36;
constexpr int kLoginAnswerExtras = 73;

ByteWriter record(uint8_t opcode)
{
    ByteWriter out;
    out.u8(opcode);
    return out;
}

} // namespace

std::string pairing(uint8_t protocol)
{
    return record(57).u8(protocol).bytes();
}

std::string pendingGame()
{
    return record(10).bytes();
}

std::string enterGame()
{
    return record(15).bytes();
}

std::string loginAnswer(const SessionConfig& config, const LoginAnswer& answer, uint8_t opcode)
{
    ByteWriter out = record(opcode);
    out.u32(answer.playerId).u16(answer.serverBeat);
    if(config.has(kNewSpeedFormula))
        out.real(answer.speedA, 3).real(answer.speedB, 3).real(answer.speedC, 3);
    out.u8(answer.canReportBugs ? 1 : 0);
    if(config.clientVersion > 1053)
        out.u8(0);
    if(config.clientVersion > 1057)
        out.u8(0);
    if(config.has(kLoginAnswerExtras))
        out.str("store").u16(25);
    return out.bytes();
}

std::string updateNeeded(const std::string& signature)
{
    return record(17).str(signature).bytes();
}

std::string loginError(const std::string& message)
{
    return record(20).str(message).bytes();
}

std::string loginAdvice(const std::string& message)
{
    return record(21).str(message).bytes();
}

std::string loginWait(const std::string& message, uint8_t seconds)
{
    return record(22).str(message).u8(seconds).bytes();
}

std::string loginToken(uint8_t flag)
{
    return record(24).u8(flag).bytes();
}

std::string keepAlive(uint8_t opcode)
{
    return record(opcode).bytes();
}

std::string challenge(uint32_t timestamp, uint8_t random)
{
    return record(31).u32(timestamp).u8(random).bytes();
}

std::string extendedOpcode(uint8_t opcode, const std::string& buffer)
{
    return record(50).u8(opcode).str(buffer).bytes();
}

std::string arenaEnvelope(const std::string& payload, int version, int length)
{
    const int declared = length < 0 ? static_cast<int>(payload.size()) : length;
    return record(58).u8(static_cast<uint32_t>(version)).u16(static_cast<uint32_t>(declared)).raw(payload).bytes();
}

std::string droppedPair(uint8_t a, uint8_t b)
{
    return record(25).u8(a).u8(b).bytes();
}

std::string blessings(uint16_t value)
{
    return record(156).u16(value).bytes();
}

std::string droppedU32(uint32_t value)
{
    return record(157).u32(value).bytes();
}

std::string unjustifiedStats(const uint8_t (&points)[7])
{
    ByteWriter out = record(183);
    for(const uint8_t point : points)
        out.u8(point);
    return out.bytes();
}

std::string pvpSituations(uint8_t count)
{
    return record(184).u8(count).bytes();
}

std::string emptyStoreOffers(const std::string& category)
{
    return record(252).str(category).u16(0).bytes();
}

std::string withFirstMessageSize(const std::string& message, int skew)
{
    return ByteWriter().u16(static_cast<uint32_t>(static_cast<int>(message.size()) + skew)).raw(message).bytes();
}

} // namespace fgs::records
