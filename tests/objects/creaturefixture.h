#pragma once

#include <string>

#include <client/game/game.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/map/map.h>
#include <client/objects/item.h>
#include <client/objects/thingluafunctions.h>
#include <framework/core/eventdispatcher.h>
#include <tests/objects/thingtypefixture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>

namespace test {

/// Creatures over generated appearances, the map, a manual clock and a Lua state
/// whose handlers write the events raised on a creature into one log.
class CreatureTest : public ThingTypeTest
{
protected:
    static constexpr uint16 kWalker = 1; // 3 phases: 2 foot phases
    static constexpr uint16 kStatue = 2; // 1 phase: no foot phases
    static constexpr uint16 kMount = 3;  // 5 phases, displaced by (8, 8)
    static constexpr uint16 kCreatures = 3;
    static constexpr uint16 kItems = 105;
    // Item appearances: grounds of speed 150, 0 and 300, a ground raised by 8.
    static constexpr uint16 kGround150 = 101;
    static constexpr uint16 kGround0 = 102;
    static constexpr uint16 kGround300 = 103;
    static constexpr uint16 kRaisedGround = 104;
    static constexpr uint16 kEffects = 13;

    void SetUp() override
    {
        ThingTypeTest::SetUp();
        registerThingLuaFunctions();
        registerCreatureLuaFunctions();
        datgen::DatFile file;
        file.counts[0] = kItems;
        file.counts[1] = kCreatures;
        file.counts[2] = kEffects;
        file.at(0, kGround150).u16(ThingAttrGround, 150);
        file.at(0, kGround0).u16(ThingAttrGround, 0);
        file.at(0, kGround300).u16(ThingAttrGround, 300);
        file.at(0, kRaisedGround).u16(ThingAttrGround, 100).u16(ThingAttrElevation, 8);
        file.at(1, kWalker).group().phases = 3;
        file.at(1, kStatue).group().phases = 1;
        file.at(1, kMount).point(24, 8, 8).group().phases = 5;
        ASSERT_TRUE(load(file, {860}));
        g_game.setServerBeat(50);
        test::runLua(R"lua(
            events = {}
            local function text(v)
                if type(v) == "table" and v.x then return "(" .. v.x .. "," .. v.y .. "," .. v.z .. ")" end
                if type(v) == "table" and v.type then return "outfit " .. v.type end
                return tostring(v)
            end
            function record(obj, name)
                obj[name] = function(self, ...)
                    local parts = {name}
                    for i = 1, select("#", ...) do parts[#parts + 1] = text(select(i, ...)) end
                    events[#events + 1] = table.concat(parts, " ")
                end
            end
        )lua");
    }

    void TearDown() override
    {
        // Runs what is still pending so no event reaches the next test.
        advanceAndPump(m_clock, 10000, 100);
        g_map.clean();
        g_game.setFeature(Qzc::NewSpeedFormula, false);
        ThingTypeTest::TearDown();
    }

    /// Handlers for these events on the creature, all writing to one log.
    static void record(const CreaturePtr& creature, std::initializer_list<const char*> names)
    {
        g_lua.pushObject(creature);
        g_lua.setGlobal("subject");
        for(const char* name : names)
            test::runLua(std::string("record(subject, '") + name + "')");
        g_lua.pushNil();
        g_lua.setGlobal("subject");
    }

    /// The events so far, "; " between them, and a fresh log.
    static std::string takeEvents()
    {
        const std::string log = test::evalLua("table.concat(events, '; ')");
        test::runLua("events = {}");
        return log;
    }

    /// The tile at the position with only a ground of that appearance.
    static TilePtr groundTile(const Position& position, uint16 ground)
    {
        const TilePtr tile = g_map.getOrCreateTile(position);
        tile->clean();
        tile->addThing(Item::create(ground), 0);
        return tile;
    }

    static Outfit creatureOutfit(int id)
    {
        Outfit outfit;
        outfit.setId(id);
        return outfit;
    }

    ManualClock m_clock{1000};
};

} // namespace test
