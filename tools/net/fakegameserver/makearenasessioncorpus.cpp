// Writes the seeds of fuzz_arena_session: whole matches as the fake game server sends them,
// each payload behind its uint16 length (little-endian). Usage: make_arena_session_corpus DIR
#include <cstdio>
#include <fstream>
#include <string>

#include <tools/net/fakegameserver/arenarecords.h>

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: make_arena_session_corpus DIR\n");
        return 2;
    }
    for(int violation = 0; violation <= 4; ++violation) {
        std::string bytes;
        for(const std::vector<uint8_t>& payload : fgs::arena::matchPayloads(violation)) {
            bytes.push_back(static_cast<char>(payload.size() & 0xFF));
            bytes.push_back(static_cast<char>(payload.size() >> 8));
            bytes.append(payload.begin(), payload.end());
        }
        const std::string name = violation == 0 ? "match" : "violation_" + std::to_string(violation);
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << bytes;
    }
    return 0;
}
