// Writes the seeds of the ability fuzz target: make_ability_corpus <dir>
// Opcode 53 records at versions 2 and 3 in every state, and every ability message kind at its
// first and last version, each seed after a state message that opens the session.
#include <fstream>
#include <string>

#include <tools/net/fakegameserver/abilitywire.h>

using namespace fgs;

namespace {

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

AbilityHeader at(uint8_t version, uint8_t kind, uint32_t sequence)
{
    return {version, kind, 5, sequence, 1000};
}

// The message of one kind at one version, with values that pass validation.
std::string kindMessage(uint8_t version, uint8_t kind)
{
    const AbilityHeader h = at(version, kind, 2);
    AbilityPresentationWire presentation{3, 20, 0, 40, 41, 0, 2000, 6, uint8_t(version >= 10 ? 3 : 0)};
    switch(kind) {
    case 1: return abilityStateMessage(h, 1000, "kit", {{0, 20, 1500, 1, 30, "Bolt", 1, 900}});
    case 2:
    case 3: return castResultMessage(h, 1, 2, {20, 1500, 900}, {{21, 1600, 800}});
    case 4: return identitySnapshotMessage(h, {{40, 41, 1200, 1300, true}}, {presentation});
    case 5:
    case 6: return presentationOutcomeMessage(h, presentation, 1, 256 * 3200, 256 * 3200, 7);
    case 7: return chainEventMessage(h, {9, 0, 0, 900, 1900, 1000, 256 * 3200, 256 * 3232, 7, 4, 6});
    case 8: return meleeImpactMessage(h, {40, 41, 1000, 256 * 3200, 256 * 3200, 7, 3});
    default: {
        RankRowWire row;
        row.id = 20;
        row.values[1] = 3;
        return rankStateMessage(h, {1, 2, 10, 4, 6, {row}});
    }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2)
        return 2;
    const std::string dir = argv[1];
    for(uint8_t version : {2, 3}) {
        for(uint8_t state = 1; state <= 4; ++state) {
            ProjectileWire start{version, 1, 7, 2560, 2560, 7, 5120, 5120, 0, 1, 1};
            ProjectileWire record = start;
            record.state = state;
            record.time = 40000;
            write(dir + "/projectile_v" + std::to_string(version) + "_state" + std::to_string(state),
                  projectileMessage(start) + projectileMessage(record));
        }
    }
    const int firstVersion[] = {0, 1, 1, 1, 1, 1, 1, 5, 7, 15};
    for(uint8_t kind = 1; kind <= 9; ++kind) {
        for(uint8_t version : {uint8_t(firstVersion[kind]), uint8_t(17)}) {
            const std::string open = abilityStateMessage(at(version, 1, 1), 1000, "", {});
            write(dir + "/ability_kind" + std::to_string(kind) + "_v" + std::to_string(version),
                  open + kindMessage(version, kind));
        }
    }
    return 0;
}
