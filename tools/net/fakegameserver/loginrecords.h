#pragma once

#include <cstdint>
#include <string>

#include <tools/net/fakegameserver/sessionconfig.h>

// Builders of the server's login-stage, keep-alive and session records (opcodes 10 to 58 and
// the few small standing records). Each returns one record, opcode first; a server message is
// any number of them appended.
namespace fgs::records {

std::string pairing(uint8_t protocol = 2);
std::string pendingGame();
std::string enterGame();
struct LoginAnswer
{
    uint32_t playerId = 0x10000001;
    uint16_t serverBeat = 50;
    double speedA = 857.36;
    double speedB = 261.29;
    double speedC = -4795.01;
    bool canReportBugs = true;
};
// Opcode 23 (or 10 without the pending step), shaped by the session's version and features.
std::string loginAnswer(const SessionConfig& config, const LoginAnswer& answer = {}, uint8_t opcode = 23);
std::string updateNeeded(const std::string& signature);
std::string loginError(const std::string& message);
std::string loginAdvice(const std::string& message);
std::string loginWait(const std::string& message, uint8_t seconds);
std::string loginToken(uint8_t flag);
// 29 or 30: the meaning depends on the ping direction the session uses.
std::string keepAlive(uint8_t opcode);
std::string challenge(uint32_t timestamp, uint8_t random);
std::string extendedOpcode(uint8_t opcode, const std::string& buffer);
// Version 1 and the payload's own length unless told otherwise.
std::string arenaEnvelope(const std::string& payload, int version = 1, int length = -1);
std::string droppedPair(uint8_t a, uint8_t b);             // 25
std::string blessings(uint16_t blessings);                 // 156
std::string droppedU32(uint32_t value);                    // 157
std::string unjustifiedStats(const uint8_t (&points)[7]);  // 183
std::string pvpSituations(uint8_t count);                  // 184
std::string emptyStoreOffers(const std::string& category); // 252 with no offers
// The first message's size prefix of the first-message-size feature: the bytes after it,
// plus `skew`.
std::string withFirstMessageSize(const std::string& message, int skew = 0);

} // namespace fgs::records
