// Writes the seed corpus of the game protocol fuzz target: each file is the session header (a
// uint16 version offset from 740 and ten bytes of feature toggles) and one server message made
// by the record builders. Usage: make_game_protocol_corpus <directory>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/loginrecords.h>

namespace {

using namespace fgs;

// Packs the version and the toggles into the twelve bytes that stand before the first record. The
// version goes as its distance from 740, so 860 becomes 120, and a version below 740 has no valid
// offset.
std::string header(int version, std::initializer_list<int> toggles = {})
{
    std::string bits(10, '\0');
    // Feature n is bit n % 8 of byte n / 8: 36 sets bit 4 of byte 4, and 73 sets bit 1 of byte 9.
    // Ten bytes hold features 0 to 79, so a toggle must stay in that range.
    for(const int feature : toggles)
        bits[static_cast<size_t>(feature / 8)] =
            static_cast<char>(bits[static_cast<size_t>(feature / 8)] | 1 << (feature % 8));
    return ByteWriter().u16(static_cast<uint32_t>(version - 740)).raw(bits).bytes();
}

// Gives the builders the version and features that the seed's header states. The two lists must
// agree, as in login_answer_1098 with 36 and 73 in both, or the records are shaped for another
// client than the header sets up.
SessionConfig config(int version, std::initializer_list<int> features = {})
{
    SessionConfig session;
    session.protocolVersion = session.clientVersion = version;
    session.features = features;
    return session;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::cerr << "usage: make_game_protocol_corpus <directory>\n";
        return 2;
    }
    const uint8_t points[7] = {1, 2, 3, 4, 5, 6, 7};
    // Each key becomes a file name, and each value is a header with its records back to back
    // behind it.
    const std::map<std::string, std::string> seeds = {
        {"login_answer_860", header(860) + records::pairing() + records::loginAnswer(config(860), {}, 10)},
        {"login_answer_1098",
         header(1098, {36, 73}) + records::pairing() + records::loginAnswer(config(1098, {36, 73}), {}, 23)},
        {"pending_enter_game", header(1000, {35}) + records::pairing() + records::pendingGame() + records::enterGame()},
        {"login_notices", header(1000) + records::updateNeeded("sig") + records::loginError("error") +
                              records::loginAdvice("advice") + records::loginWait("wait", 5) + records::loginToken(0)},
        {"keep_alive", header(1000) + records::keepAlive(29) + records::keepAlive(30) + records::droppedPair(1, 2)},
        {"challenge", header(1000) + records::challenge(0x01020304, 9)},
        {"extended_opcodes", header(1000) + records::extendedOpcode(0, "") + records::extendedOpcode(2, "") +
                                 records::extendedOpcode(7, "payload")},
        {"arena_envelope", header(1000) + records::arenaEnvelope("abcd") + records::arenaEnvelope("abcd", 2)},
        {"standing", header(1000, {68}) + records::blessings(3) + records::droppedU32(5) +
                         records::unjustifiedStats(points) + records::pvpSituations(2)},
        {"store_offers", header(1097, {74}) + records::emptyStoreOffers("Home")},
        {"pairing_twice", header(1000) + records::pairing() + records::pairing()},
    };
    std::filesystem::create_directories(argv[1]);
    for(const auto& [name, bytes] : seeds) {
        // Binary mode keeps a byte 10 in a record from becoming a two-byte line ending on Windows.
        std::ofstream file(std::filesystem::path(argv[1]) / name, std::ios::binary);
        file << bytes;
    }
    return 0;
}
