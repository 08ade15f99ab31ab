#pragma once

#include <string>

#include <gtest/gtest.h>

#include <client/map/map.h>
#include <tests/game/protocolreaderfixture.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace gametest {

/// The model's stack in the form of tileIds.
inline std::string modelIds(const fgs::WorldModel& world, const fgs::WorldPosition& p)
{
    const auto& stack = world.tile(p);
    if(stack.empty())
        return "none";
    std::string ids;
    for(const fgs::WorldThing& thing : stack)
        ids += (ids.empty() ? "" : " ") + (thing.creatureId ? std::string("-") : std::to_string(thing.item.id));
    return ids;
}

/// Expects every tile the client knows around the centre, on each floor it knows, to hold
/// what the model holds there; answers the number of tiles compared.
inline int expectMapMatchesModel(const fgs::WorldModel& world, const fgs::WorldPosition& centre)
{
    const AwareRange range = g_map.getAwareRange();
    int compared = 0;
    for(const fgs::records::AreaFloor& floor : fgs::records::awareFloors(centre.z)) {
        for(int y = centre.y - range.top; y <= centre.y + range.bottom; ++y) {
            for(int x = centre.x - range.left; x <= centre.x + range.right; ++x) {
                const fgs::WorldPosition p{x + floor.offset, y + floor.offset, floor.z};
                EXPECT_EQ(tileIds(Position(p.x, p.y, static_cast<int16>(p.z))), modelIds(world, p))
                    << p.x << " " << p.y << " " << p.z;
                ++compared;
            }
        }
    }
    return compared;
}

/// A scattered world for the model tests: grounds on most tiles of floor 7, fewer below and
/// above, stacks and plain items on some, stretches empty long enough for more than one skip
/// marker, and six rats near (1000, 1000, 7).
inline fgs::WorldModel scatteredWorld()
{
    using A = WorldAppearances;
    fgs::WorldModel world;
    for(int z = 0; z <= 15; ++z) {
        for(int y = 900; y <= 1100; ++y) {
            for(int x = 900; x <= 1100; ++x) {
                const int h = (x * 7 + y * 13 + z * 5) % 23;
                if(z != 7 && (x + y) % 300 > 20)
                    continue;
                if(h < 15)
                    world.addItem({x, y, z}, {static_cast<uint16_t>(A::kGround)});
                if(h % 4 == 0)
                    world.addItem({x, y, z}, {static_cast<uint16_t>(A::kStackable), h});
                if(h % 5 == 0)
                    world.addItem({x, y, z}, {static_cast<uint16_t>(A::kPlain + h % 10)});
                if(h == 7)
                    world.addItem({x, y, z}, {static_cast<uint16_t>(A::kAnimated), -1, true});
            }
        }
    }
    for(uint32_t i = 0; i < 6; ++i) {
        fgs::WorldCreature rat;
        rat.id = 0x40000001 + i;
        rat.name = "Rat";
        rat.lookType = static_cast<uint16_t>(20 + i);
        world.addCreature({995 + static_cast<int>(i) * 3, 1000 + static_cast<int>(i), 7}, rat);
    }
    return world;
}

} // namespace gametest
