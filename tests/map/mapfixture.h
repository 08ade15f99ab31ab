#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <client/game/game.h>
#include <client/map/creaturemanager.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/graphics/painter.h>
#include <framework/lua/luainterface.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/resourcedirtest.h>
#include <tools/dat/datgenerator.h>

namespace test {

// Item appearances of the map tests' dat file.
enum Look : uint16 {
    Ground = 100,      // ground of speed 150, minimap colour 24, full ground
    Border = 101,      // ground border, minimap colour 0
    Bottom = 102,      // on-bottom
    Top = 103,         // on-top
    Common = 104,      // none of the four
    Translucent = 105, // translucent
    Wall = 106,        // not walkable, blocks projectiles, not pathable
    Corpse = 107,      // lying corpse, 2 x 2 tiles
    Raised = 108,      // elevation 16
    TopEffect = 109,   // top effect
    HookEast = 110,    // hook east
    Splash = 111,      // splash
    Heavy = 112,       // not moveable
    ForceUse = 113,    // force use
};

inline std::string text(const Position& pos)
{
    std::ostringstream out;
    out << pos;
    return out.str();
}

/// Writes down what a double did: each drawing and each appear or disappear, in order.
struct Journal
{
    std::vector<std::string> lines;
    void note(const std::string& line) { lines.push_back(line); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};
inline Journal g_journal;

/// The part every double shares: a name, an appearance and a journal of its events.
template<typename Base>
class Double : public Base
{
public:
    Double(std::string name, uint16 look) : m_name(std::move(name)), m_look(look) {}

    ThingType* rawGetThingType() override { return g_things.getThingType(m_look, ThingCategoryItem).get(); }
    const ThingTypePtr& getThingType() override { return g_things.getThingType(m_look, ThingCategoryItem); }
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView) override
    {
        g_journal.note("draw " + m_name + " " + std::to_string(dest.x) + "," + std::to_string(dest.y) +
                       (lightView ? " light" : ""));
    }
    void onAppear() override
    {
        ++appeared;
        g_journal.note("appear " + m_name);
    }
    void onDisappear() override
    {
        ++disappeared;
        g_journal.note("disappear " + m_name);
    }
    const std::string& name() const { return m_name; }

    int appeared = 0;
    int disappeared = 0;

private:
    std::string m_name;
    uint16 m_look;
};

// A thing of no particular kind, over one of the appearances.
class TestThing : public Double<Thing>
{
public:
    TestThing(const std::string& name, uint16 look) : Double(name, look) {}
};

// A creature that writes its drawings and appearances down; the local player when asked.
class TestCreature : public Creature
{
public:
    TestCreature(std::string name, uint32 id, bool local) : m_name(std::move(name)), m_local(local) { setId(id); }

    bool isLocalPlayer() override { return m_local; }
    bool isPlayer() override { return m_local; }
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView) override
    {
        g_journal.note("draw " + m_name + " " + std::to_string(dest.x) + "," + std::to_string(dest.y));
    }
    void onAppear() override
    {
        Creature::onAppear();
        g_journal.note("appear " + m_name);
    }
    void onDisappear() override
    {
        Creature::onDisappear();
        g_journal.note("disappear " + m_name);
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    bool m_local;
};

class TestEffect : public Double<Effect>
{
public:
    TestEffect(const std::string& name, uint16 look = Common, uint32 id = 0) : Double(name, look), m_id(id) {}
    uint32 getId() override { return m_id; }
    void drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                    LightView* lightView) override
    {
        g_journal.note("effect " + name() + " " + std::to_string(dest.x) + "," + std::to_string(dest.y) + " " +
                       std::to_string(offsetX) + "," + std::to_string(offsetY));
    }

private:
    uint32 m_id;
};

using TestThingPtr = stdext::shared_object_ptr<TestThing>;
using TestCreaturePtr = stdext::shared_object_ptr<TestCreature>;
using TestEffectPtr = stdext::shared_object_ptr<TestEffect>;

inline TestThingPtr thing(const std::string& name, uint16 look)
{
    return TestThingPtr(new TestThing(name, look));
}
inline TestCreaturePtr creature(const std::string& name, uint32 id = 0, bool local = false)
{
    return TestCreaturePtr(new TestCreature(name, id, local));
}

/// g_things with the map tests' appearances (written to the mounted directory), a Lua state
/// and an empty map with the default aware range.
inline void setUpMapWorld(TempDir& dir)
{
    // A burst of lines an earlier test logged must not hold back this test's first ones.
    g_logger.endBurst();
    g_lua.init();
    g_things.init();
    // Files of 860 to 999 use the attribute codes themselves.
    const auto code = [](int attr) { return static_cast<uint8_t>(attr); };
    datgen::DatFile file;
    file.counts[0] = 113;
    // Creatures wear look type 128 until told otherwise.
    file.counts[1] = 128;
    // Effect 13 is the invisible look.
    file.counts[2] = 13;
    file.at(0, Ground)
        .u16(code(ThingAttrGround), 150)
        .u16(code(ThingAttrMinimapColor), 24)
        .flag(code(ThingAttrFullGround));
    file.at(0, Border).flag(code(ThingAttrGroundBorder));
    file.at(0, Bottom).flag(code(ThingAttrOnBottom));
    file.at(0, Top).flag(code(ThingAttrOnTop));
    file.at(0, Common);
    file.at(0, Translucent).flag(code(ThingAttrTranslucent));
    file.at(0, Wall)
        .flag(code(ThingAttrNotWalkable))
        .flag(code(ThingAttrBlockProjectile))
        .flag(code(ThingAttrNotPathable));
    file.at(0, Corpse).flag(code(ThingAttrLyingCorpse));
    file.at(0, Corpse).group().width = 2;
    file.at(0, Corpse).group().height = 2;
    file.at(0, Corpse).group().realSize = 64;
    file.at(0, Raised).u16(code(ThingAttrElevation), 16);
    file.at(0, TopEffect).flag(code(ThingAttrTopEffect));
    file.at(0, HookEast).flag(code(ThingAttrHookEast));
    file.at(0, Splash).flag(code(ThingAttrSplash));
    file.at(0, Heavy).flag(code(ThingAttrNotMoveable));
    file.at(0, ForceUse).flag(code(ThingAttrForceUse));
    datgen::Layout layout;
    layout.clientVersion = 860;
    dir.write("things.dat", datgen::build(file, layout));
    g_game.setClientVersion(layout.clientVersion);
    EXPECT_TRUE(g_things.loadDat("things.dat"));
    g_map.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_lua.registerClass<TestCreature, Creature>();
    g_journal.take();
}

inline void tearDownMapWorld()
{
    // Creature types, spawns and the loaded flags as a fresh program has them.
    g_creatures = CreatureManager();
    g_map.clean();
    // The map file's attributes outlive clean(); they read as absent when empty.
    g_map.clearDescriptions();
    g_map.setSpawnFile("");
    g_map.setHouseFile("");
    g_map.setWidth(0);
    g_map.setHeight(0);
    g_map.setCentralPosition(Position());
    pumpDispatcher();
    g_map.setAwareRange(AwareRange());
    g_map.setShowAnimations(false);
    g_map.setShowZones(false);
    g_game.setLocalPlayer(nullptr);
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, false);
    g_things.terminate();
    g_game.setClientVersion(0);
    g_lua.closeLuaState();
    g_journal.take();
}

class MapTest : public ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        setUpMapWorld(m_dir);
    }
    void TearDown() override
    {
        tearDownMapWorld();
        ResourceDirTest::TearDown();
    }
};

} // namespace test
