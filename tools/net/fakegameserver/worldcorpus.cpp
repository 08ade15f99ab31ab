/*
 * Produces named server messages, each paired with the version and features it was built for. A
 * small fixed world is run through the record builders under several sessions, giving one long
 * message per session; then come short messages whose floor lies past 15 or whose move would leave
 * the range 0 to 15. Every message starts with the pairing record. Within a long message the
 * records share one set of known creatures, so their order decides which description of the rat is
 * the full one.
 */
#include <tools/net/fakegameserver/worldcorpus.h>

#include <tools/net/fakegameserver/bytes.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace fgs::records {

namespace {

// A little world at (1000, 1000, 7): grounds around the centre, a stack, a rat and a floor
// below with grounds.
WorldModel seedWorld()
{
    WorldModel world;
    for(int z : {6, 7, 8}) {
        for(int y = 990; y <= 1010; ++y) {
            for(int x = 990; x <= 1012; ++x) {
                // A third of the tiles stays empty, so described areas contain gaps as well as
                // tiles. The centre is one of the gaps: 1000 + 1000 + 7 is 2007, divisible by 3,
                // so item 101 added after the loops is the bottom of its stack, while the rat at x
                // 1001 stands on a ground.
                if((x + y + z) % 3 != 0)
                    world.addItem({x, y, z}, {100});
            }
        }
    }
    world.addItem({1000, 1000, 7}, {101, 3});
    WorldCreature rat;
    rat.id = 0x40000001;
    rat.name = "Rat";
    rat.lookType = 5;
    world.addCreature({1001, 1000, 7}, rat);
    return world;
}

// Every world record once, shaped for the session.
std::string allRecords(const SessionConfig& config)
{
    const WorldModel world = seedWorld();
    KnownCreatures known;
    const WorldPosition centre{1000, 1000, 7};
    WorldCreature look;
    look.lookType = 7;
    std::string message = pairing();
    message += changeAwareRange(18, 14);
    message += mapDescription(config, world, centre, {}, known);
    for(uint8_t opcode : {101, 102, 103, 104})
        message += mapMove(config, world, opcode, centre, {}, known);
    message += updateTile(config, world, centre, known);
    // This record and the next two act on stack position 1 of the centre, just above item 101: a
    // thing is added, changed, then removed, so the order matters.
    message += tileAddThing(config, centre, 1, itemDescription(config, {102}));
    message += tileTransformThing(reference(centre, 1), itemDescription(config, {103}));
    message += tileRemoveThing(reference(centre, 1));
    message += creatureMove(reference(0x40000001), {1002, 1000, 7});
    message += worldLight(50, 215);
    message += distanceMissile(centre, {1003, 1000, 7}, 15) + magicEffect(config, {1003, 1000, 7}, 27);
    message += magicEffect(config, centre, 3);
    message += animatedText(centre, 180, "12");
    message += creatureMark(0x40000001, 30);
    message += trappers({0x40000001, 5});
    message += creatureHealth(0x40000001, 50) + creatureLight(0x40000001, 3, 4);
    message += creatureOutfit(config, 0x40000001, look) + creatureSpeed(config, 0x40000001, 100, 200);
    message += creatureSkull(0x40000001, 1) + creatureShield(0x40000001, 2) + creatureUnpass(0x40000001, false);
    message += creaturesMark(config, {{0x40000001, 1, 30}, {0x40000001, 2, 255}});
    message += playerHelpers(0x40000001, 3) + creatureType(0x40000001, 1);
    message += floorChangeDown(config, world, centre, {}, known);
    message += floorChangeUp(config, world, {999, 999, 8}, {}, known);
    return message;
}

SessionConfig session(int version, const std::vector<int>& features)
{
    SessionConfig config;
    config.protocolVersion = config.clientVersion = version;
    config.features.insert(features.begin(), features.end());
    return config;
}

} // namespace

std::vector<WorldSeed> worldSeeds()
{
    std::vector<WorldSeed> seeds;
    // The versions fall on different sides of limits tested by the record builders: 760 is below
    // 840, 853 and 909, while 910 and 1000 lie above those three, and 1098 also passes 1034 and
    // 1058.
    for(int version : {760, 910, 1000, 1098}) {
        for(bool on : {false, true}) {
            const std::vector<int> features = on ? std::vector<int>{13, 31, 41, 54} : std::vector<int>{};
            seeds.push_back({"world_" + std::to_string(version) + (on ? "_features" : ""), version, features,
                             allRecords(session(version, features))});
        }
    }
    // Each floor the map refuses.
    const SessionConfig plain = session(1000, {});
    const SessionConfig explicitMoves = session(1000, {31});
    const WorldModel world = seedWorld();
    KnownCreatures known;
    const std::string floor16 = ByteWriter().u8(100).pos(1000, 1000, 16).bytes();
    seeds.push_back({"invalid_floor_description", 1000, {}, pairing() + floor16});
    // Going up from floor 0 brings no floor into view, so the change record holds no tiles; the
    // map description before it is what sets floor 0.
    seeds.push_back({"invalid_floor_up",
                     1000,
                     {},
                     pairing() + mapDescription(plain, world, {1000, 1000, 0}, {}, known) +
                         floorChangeUp(plain, world, {1000, 1000, 0}, {}, known)});
    seeds.push_back({"invalid_floor_down",
                     1000,
                     {},
                     pairing() + mapDescription(plain, world, {1000, 1000, 15}, {}, known) +
                         floorChangeDown(plain, world, {1000, 1000, 15}, {}, known)});
    seeds.push_back({"invalid_floor_move",
                     1000,
                     {31},
                     pairing() + mapMove(explicitMoves, world, 101, {1000, 1000, 16}, {}, known)});
    // With feature 31 the record itself carries the old centre, so no map description comes first.
    seeds.push_back({"invalid_floor_move_up",
                     1000,
                     {31},
                     pairing() + floorChangeUp(explicitMoves, world, {1000, 1000, 0}, {}, known)});
    seeds.push_back({"invalid_floor_move_down",
                     1000,
                     {31},
                     pairing() + floorChangeDown(explicitMoves, world, {1000, 1000, 15}, {}, known)});
    return seeds;
}

} // namespace fgs::records
