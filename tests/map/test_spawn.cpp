// g_creatures keeps its loaded flags for the whole process; CTest runs every test on its own.
#include <gtest/gtest.h>

#include <client/map/creaturemanager.h>
#include <client/map/creaturetypeluafunctions.h>
#include <client/map/spawn.h>
#include <client/map/spawnluafunctions.h>
#include <client/map/xmlhelper.h>
#include <client/objects/creature.h>
#include <client/map/map.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>
#include <tests/map/mapfixture.h>
#include <tests/support/stdoutcapture.h>
#include <tools/mapdata/xmlgenerator.h>

#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <filesystem>

namespace {

using mapgen::SpawnArea;
using mapgen::SpawnCreature;

// The x and y offsets are relative to the centre of the enclosing spawn, while z is the floor
// itself. With a centre of 100, 100, 7, monster("guard", 0, -3, 9) stands for position 100, 97, 9.
// Names are passed in lower case and come back capitalised from the loaded types.
SpawnCreature monster(const std::string& name, int x, int y, int z = 7)
{
    return {"monster", {{"name", name}, {"x", std::to_string(x)}, {"y", std::to_string(y)}, {"z", std::to_string(z)}}};
}

// Every recorded creature as "centre radius name", sorted.
std::vector<std::string> contents(const std::vector<SpawnPtr>& spawns)
{
    std::vector<std::string> all;
    for(const SpawnPtr& spawn : spawns) {
        for(const CreatureTypePtr& type : spawn->getCreatures()) {
            std::ostringstream line;
            line << spawn->getCenterPos() << " " << spawn->getRadius() << " " << type->getName();
            all.push_back(line.str());
        }
    }
    // Sorting makes two lists comparable whatever order the spawns and their creatures come in,
    // which the save test relies on when it compares loaded spawns with reread ones.
    std::sort(all.begin(), all.end());
    return all;
}

// Fixture that writes three creature files and a list naming them, but loads nothing. Each test
// decides when loading happens, because the refusal test needs a manager that still has no
// creatures.
class SpawnTest : public test::MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        for(const char* name : {"Rat", "Orc", "Guard"})
            m_dir.write(std::string(name) + ".xml", mapgen::creatureFile("monster", name, {{"type", "21"}}));
        m_dir.write("monsters.xml", mapgen::monstersList({"Rat", "Orc", "Guard"}));
    }
    void TearDown() override
    {
        // The manager is emptied while the base fixture is still up. Emptying does not reset the
        // loaded flags, so a later load in the same process would be refused.
        g_creatures.clearSpawns();
        g_creatures.clear();
        MapTest::TearDown();
    }

    void loadSpawns(const std::vector<SpawnArea>& spawns)
    {
        // Spawns are refused until the creature types are loaded, so those come first. The check
        // lets a test call this helper twice without loading the types a second time.
        if(!g_creatures.isLoaded())
            g_creatures.loadMonsters("monsters.xml");
        m_dir.write("spawns.xml", mapgen::spawnsFile(spawns));
        g_creatures.loadSpawns("spawns.xml");
    }

    // The creatures put on the map: position and name, sorted.
    static std::vector<std::pair<Position, std::string>> placed()
    {
        std::vector<std::pair<Position, std::string>> list;
        // Walks every tile of the map rather than the spawns, so it also counts creatures that no
        // spawn records any more.
        for(const TilePtr& tile : g_map.getTiles()) {
            for(const CreaturePtr& creature : tile->getCreatures())
                list.emplace_back(tile->getPosition(), creature->getName());
        }
        // Orders by x, then y, then z, then name. Expected lists that are compared with the result
        // must be written in that same order.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.x, a.first.y, a.first.z, a.second) <
                   std::tie(b.first.x, b.first.y, b.first.z, b.second);
        });
        return list;
    }
};

TEST_F(SpawnTest, LoadIsRefusedBeforeTheCreaturesAndAfterASuccess)
{
    test::StdoutCapture log;
    // The file exists and is well formed, so the refusal can only come from the creatures not
    // being loaded.
    m_dir.write("spawns.xml", mapgen::spawnsFile({}));
    g_creatures.loadSpawns("spawns.xml");
    EXPECT_EQ(log.count("creatures aren't loaded yet to load spawns."), 1u);
    EXPECT_FALSE(g_creatures.isSpawnLoaded());

    loadSpawns({{100, 100, 7, 3, {monster("rat", 1, 1)}}});
    EXPECT_TRUE(g_creatures.isSpawnLoaded());
    // Clearing empties the list but leaves the spawns marked as loaded. The second load is
    // therefore refused as a reload and the list stays empty.
    g_creatures.clearSpawns();
    loadSpawns({{100, 100, 7, 3, {monster("rat", 1, 1)}}});
    EXPECT_EQ(log.count("attempt to reload spawns."), 1u);
    EXPECT_TRUE(g_creatures.getSpawns().empty());
}

TEST_F(SpawnTest, PlacesCreaturesInsideTheSquareOnly)
{
    test::StdoutCapture log;
    // A missing z reads as 0, so this orc lands on floor 0 at 101, 100 and not on the floor of its
    // spawn. The next entry keeps only its y of 1, which gives 100, 101, 0.
    SpawnCreature noFloor{"monster", {{"name", "orc"}, {"x", "1"}, {"y", "0"}}};
    // Text that is not wholly a number reads as absent.
    SpawnCreature trailing{"monster", {{"name", "orc"}, {"x", "2abc"}, {"y", "1"}, {"z", "6 "}}};
    // With radius 3, an offset of -3 or 3 is still inside and 4 is one too far. Only x and y are
    // measured: the guard on floor 9 and both orcs on floor 0 are accepted although the centre is
    // on floor 7.
    const std::vector<SpawnCreature> creatures = {monster("rat", -3, 3), monster("rat", 4, 0), noFloor,
                                                  monster("guard", 0, -3, 9), trailing};
    loadSpawns({{100, 100, 7, 3, creatures}});
    const auto expected = std::vector<std::pair<Position, std::string>>{{Position(97, 103, 7), "Rat"},
                                                                        {Position(100, 97, 9), "Guard"},
                                                                        {Position(100, 101, 0), "Orc"},
                                                                        {Position(101, 100, 0), "Orc"}};
    EXPECT_EQ(placed(), expected);
    // The message gives the absolute position, 100 + 4, and not the offset from the file.
    EXPECT_EQ(log.count("cannot place creature at 104 100 7 (spawn's center position: 100 100 7, spawn radius: 3) "
                        "(increment radius)"),
              1u);
    const SpawnPtr spawn = g_creatures.getSpawn(Position(100, 100, 7));
    ASSERT_TRUE(spawn);
    // Five entries less the refused one: a creature that cannot be placed is not recorded in the
    // spawn either.
    EXPECT_EQ(spawn->getCreatures().size(), 4u);
    EXPECT_EQ(spawn->getRadius(), 3);
}

TEST_F(SpawnTest, ReadsDirectionsSpawnTimesAndRacesIntoTheType)
{
    // Values outside the known directions, and text that is not wholly a number, fall back to
    // North. 65538 is 65536 + 2, so cutting it to 16 bits before the range check would let it pass
    // as 2.
    const std::pair<std::string, Qzc::Direction> directions[] = {
        {"3", Qzc::West},  {"1", Qzc::East},  {"4", Qzc::North},     {"-1", Qzc::North},
        {"0", Qzc::North}, {"x", Qzc::North}, {"65538", Qzc::North}, {"3abc", Qzc::North}};
    std::vector<SpawnCreature> creatures;
    for(size_t i = 0; i < std::size(directions); ++i)
        creatures.push_back({"npc", {{"name", "guard"}, {"direction", directions[i].first}, {"spawntime", "60"}}});
    // Both rat entries write to the same shared type, so the spawn time of 90 replaces the 60. The
    // "45s" of the orc is not wholly a number and reads as 0.
    creatures.push_back({"monster", {{"name", "rat"}, {"spawntime", "60"}, {"x", "1"}}});
    creatures.push_back({"monster", {{"name", "rat"}, {"spawntime", "90"}, {"x", "2"}}});
    creatures.push_back({"monster", {{"name", "orc"}, {"spawntime", "45s"}}});
    // -1 places anywhere; each entry sets the direction again, the last one decides.
    SpawnArea area{50, 50, 7, -1, creatures};
    // Called directly because the loop below looks up the guard type before any spawns file is
    // loaded.
    g_creatures.loadMonsters("monsters.xml");
    for(const auto& [text, direction] : directions) {
        CreatureTypePtr guard = g_creatures.getCreatureByName("guard");
        // Each direction gets a spawn of its own, outside the manager. The entries share one guard
        // type, so a single file holding all of them would show only the last direction.
        Spawn spawn;
        TiXmlDocument document;
        document.Parse(
            mapgen::spawnsFile({{0, 0, 7, -1, {{"npc", {{"name", "guard"}, {"direction", text}}}}}}).c_str());
        // The first step reaches the root element, the second the spawn inside it, which is the
        // node that load expects.
        spawn.load(document.FirstChildElement()->FirstChildElement());
        EXPECT_EQ(guard->getDirection(), direction) << text;
    }
    m_dir.write("spawns.xml", mapgen::spawnsFile({area}));
    g_creatures.loadSpawns("spawns.xml");
    EXPECT_EQ(g_creatures.getCreatureByName("rat")->getSpawnTime(), 90);
    EXPECT_EQ(g_creatures.getCreatureByName("rat")->getRace(), CreatureRaceMonster);
    EXPECT_EQ(g_creatures.getCreatureByName("guard")->getRace(), CreatureRaceNpc);
    EXPECT_EQ(g_creatures.getCreatureByName("orc")->getSpawnTime(), 0);
    // A radius of -1 covers every position: 9000, 3 on floor 1 is far from the centre at 50, 50, 7
    // and still resolves to this spawn.
    EXPECT_EQ(g_creatures.getSpawnForPlacePos(Position(9000, 3, 1)), g_creatures.getSpawn(Position(50, 50, 7)));
}

TEST_F(SpawnTest, FailuresKeepTheSpawnsReadBeforeThem)
{
    // One broken file each: its text, the reason expected after the common "Failed to load"
    // prefix, and whether the good spawn ahead of the fault stays in the manager.
    struct Case
    {
        std::string text;
        std::string message;
        bool keepsFirst;
    };
    const std::string good = "<spawn centerx=\"10\" centery=\"10\" centerz=\"7\" radius=\"1\"/>";
    // The first two texts are well-formed XML, so the good spawn is stored before the bad node is
    // reached; the spawn that contains the bad node is not kept. A wrong root, or a text that
    // fails to parse, stops the load before any spawn is read.
    const Case cases[] = {
        {"<spawns>" + good + "<spawn centerx=\"20\"><item/></spawn></spawns>", "invalid spawn-subnode item", true},
        {"<spawns>" + good + "<area/></spawns>", "invalid spawn node", true},
        {"<houses/>", "malformed spawns file", false},
        {"<spawns><spawn>", "cannot load spawns xml file 'bad.xml: '", false},
        {mapgen::nested("spawns", 400), "cannot load spawns xml file 'bad.xml: 'elements nest deeper than 256 levels'",
         false},
    };
    // Once is enough for all cases. A failed load leaves the spawns marked as not loaded, so the
    // next round is not refused as a reload.
    g_creatures.loadMonsters("monsters.xml");
    for(const Case& c : cases) {
        g_creatures.clearSpawns();
        m_dir.write("bad.xml", c.text);
        test::StdoutCapture log;
        g_creatures.loadSpawns("bad.xml");
        ASSERT_EQ(log.errors().size(), 1u) << c.text;
        EXPECT_NE(log.errors()[0].find("Failed to load 'bad.xml': " + c.message), std::string::npos) << log.text();
        EXPECT_FALSE(g_creatures.isSpawnLoaded());
        EXPECT_EQ(g_creatures.getSpawns().size(), c.keepsFirst ? 1u : 0u);
        EXPECT_EQ(bool(g_creatures.getSpawn(Position(10, 10, 7))), c.keepsFirst);
    }
}

TEST_F(SpawnTest, UnknownNamesAndRepeatedCentresPlaceWhatTheyCan)
{
    test::StdoutCapture log;
    // The unknown name is skipped and the rat after it is still placed. The second entry repeats
    // the centre, so it is not stored and the radius stays 2, yet its orc is placed: an offset of
    // 4 fits only the radius of 5 in that entry.
    loadSpawns(
        {{10, 10, 7, 2, {monster("nobody", 0, 0), monster("rat", 0, 0)}}, {10, 10, 7, 5, {monster("orc", 4, 4)}}});
    EXPECT_EQ(log.count("could not find creature with name: Nobody"), 1u);
    EXPECT_EQ(placed().size(), 2u);
    ASSERT_EQ(g_creatures.getSpawns().size(), 1u);
    EXPECT_EQ(g_creatures.getSpawn(Position(10, 10, 7))->getRadius(), 2);
}

TEST_F(SpawnTest, SpawnOperationsOfTheManager)
{
    const SpawnPtr spawn = g_creatures.addSpawn(Position(5, 5, 7), 2);
    // Adding at a centre already in use returns the existing spawn and gives it the new radius,
    // unlike loading, where the first radius stays.
    EXPECT_EQ(g_creatures.addSpawn(Position(5, 5, 7), 2), spawn);
    EXPECT_EQ(g_creatures.addSpawn(Position(5, 5, 7), 4), spawn);
    EXPECT_EQ(spawn->getRadius(), 4);
    // With radius 4 around 5, 5 the square runs from 1 to 9, edges included, and the floor is
    // ignored. An x of 10 is one too far.
    EXPECT_EQ(g_creatures.getSpawnForPlacePos(Position(9, 1, 0)), spawn);
    EXPECT_FALSE(g_creatures.getSpawnForPlacePos(Position(10, 5, 7)));
    EXPECT_FALSE(g_creatures.getSpawn(Position(1, 1, 1)));

    // Found under the centre it was stored with; deleted under its current one.
    spawn->setCenterPos(Position(100, 100, 7));
    EXPECT_EQ(g_creatures.getSpawnForPlacePos(Position(9, 1, 0)), spawn);
    // The spawn now reports 100, 100, 7, a centre under which nothing is stored, so nothing is
    // deleted. Restoring the old centre below makes the deletion work.
    g_creatures.deleteSpawn(spawn);
    EXPECT_EQ(g_creatures.getSpawns().size(), 1u);
    g_creatures.deleteSpawn(nullptr);
    spawn->setCenterPos(Position(5, 5, 7));
    g_creatures.deleteSpawn(spawn);
    EXPECT_TRUE(g_creatures.getSpawns().empty());

    const SpawnPtr other = g_creatures.addSpawn(Position(1, 1, 7), 1);
    CreatureTypePtr type(new CreatureType);
    other->addCreature(Position(1, 2, 7), type);
    // The position is already taken in the record, so the spawn keeps the first type. The creature
    // is put on the map all the same, hence one recorded type and two placed creatures.
    other->addCreature(Position(1, 2, 7), CreatureTypePtr(new CreatureType));
    EXPECT_EQ(other->getCreatures(), std::vector<CreatureTypePtr>{type});
    EXPECT_EQ(placed().size(), 2u);
    other->removeCreature(Position(1, 2, 7));
    EXPECT_TRUE(other->getCreatures().empty());
    other->addCreature(Position(1, 2, 7), type);
    g_creatures.clearSpawns();
    EXPECT_TRUE(other->getCreatures().empty());
    // Two creatures from the first position plus the one added again. Neither removeCreature nor
    // clearSpawns takes creatures off the map; they only empty the record.
    EXPECT_EQ(placed().size(), 3u);
}

// Saving writes below the data directory of the working directory, so this fixture moves the
// process into a temporary directory. The files to load still come from the directory of the base
// fixture.
class SpawnSaveTest : public SpawnTest
{
protected:
    void SetUp() override
    {
        SpawnTest::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_cwd.path());
        m_cwd.makeDir("data/maps");
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process, so it is put back before the rest of
        // the fixture is taken down.
        std::filesystem::current_path(m_previous);
        SpawnTest::TearDown();
    }

    test::TempDir m_cwd;
    std::filesystem::path m_previous;
};

TEST_F(SpawnSaveTest, SavedFileReadsBackToTheSameSpawns)
{
    SpawnCreature npc{
        "npc", {{"name", "guard"}, {"direction", "2"}, {"spawntime", "30"}, {"x", "-1"}, {"y", "2"}, {"z", "6"}}};
    loadSpawns({{100, 200, 7, 2, {monster("rat", 1, 1), npc}}, {300, 300, 8, -1, {monster("orc", -50, 70, 8)}}});
    // Taken before the scripted spawn is added, because Ghost is not a loaded type and cannot come
    // back when the file is read.
    const std::vector<std::string> before = contents(g_creatures.getSpawns());
    // A type made by a script has no race and is written as an NPC.
    const SpawnPtr scripted = g_creatures.addSpawn(Position(10, 10, 7), 1);
    CreatureTypePtr ghost(new CreatureType);
    ghost->setName("Ghost");
    scripted->addCreature(Position(11, 10, 7), ghost);

    g_creatures.saveSpawns("/maps/world-spawns.xml");
    const std::string text = m_cwd.read("data/maps/world-spawns.xml");
    ASSERT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;
    EXPECT_NE(text.find("<npc name=\"Guard\" spawntime=\"30\" direction=\"2\" x=\"-1\" y=\"2\" z=\"6\" />"),
              std::string::npos)
        << text;
    // Offsets are worked out again from the absolute position on saving: 11 - 10 gives an x of 1,
    // and 10 - 10 a y of 0.
    EXPECT_NE(text.find("<npc name=\"Ghost\" spawntime=\"0\" direction=\"0\" x=\"1\" y=\"0\" z=\"7\" />"),
              std::string::npos);
    EXPECT_NE(text.find("<spawn centerx=\"300\" centery=\"300\" centerz=\"8\" radius=\"-1\">"), std::string::npos);

    // Empties the map so that the count at the end covers only the creatures placed by reading the
    // saved text.
    g_map.clean();
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    // The nodes are loaded into separate spawns because the manager, having loaded once, would
    // refuse a second file.
    std::vector<SpawnPtr> reread;
    for(const TiXmlElement* node = document.FirstChildElement("spawns")->FirstChildElement(); node;
        node = node->NextSiblingElement()) {
        reread.emplace_back(new Spawn);
        reread.back()->load(node);
    }
    // The type made by the script is not among the loaded ones.
    EXPECT_EQ(contents(reread), before);
    EXPECT_EQ(placed().size(), 3u);
}

TEST_F(SpawnSaveTest, RefusedNamesAndFailedWritesKeepTheOldFile)
{
    m_cwd.write("data/maps/spawns.xml", "old");
    // A directory holds the temporary name, so no file can be written there. The save must fail
    // and leave the old content in place.
    m_cwd.makeDir("data/maps/spawns.xml.tmp");
    // Target of the names that climb out of data: both "../x" and "/maps/../../x" would end here,
    // one level above it.
    m_cwd.write("x", "outside");
    g_creatures.addSpawn(Position(1, 1, 7), 1);
    test::StdoutCapture log;
    // The order matters, since the errors are checked by index below.
    for(const char* name : {"/maps/spawns.xml", "../x", "", "/maps/../../x"})
        g_creatures.saveSpawns(name);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 4u) << log.text();
    EXPECT_NE(errors[0].find("Failed to save '/maps/spawns.xml': failed to save spawns XML /maps/spawns.xml: "),
              std::string::npos);
    EXPECT_NE(errors[1].find("Failed to save '../x': failed to save spawns XML ../x: invalid file name"),
              std::string::npos);
    EXPECT_EQ(m_cwd.read("data/maps/spawns.xml"), "old");
    EXPECT_EQ(m_cwd.read("x"), "outside");
}

TEST_F(SpawnTest, ScriptsEditSpawnsAndNilDoesNothing)
{
    registerCreatureTypeLuaFunctions();
    registerSpawnLuaFunctions();
    test::runLua(R"(
        local spawn = g_creatures.addSpawn({x = 10, y = 10, z = 7}, 2)
        spawn:addCreature({x = 11, y = 11, z = 7}, nil)
        spawn:addCreature({x = 11, y = 11, z = 7}, CreatureType.create())
        g_creatures.deleteSpawn(nil)
        local s = Spawn.create()
        s:setRadius(4)
        s:setCenterPos({x = 1, y = 2, z = 3})
        assert(s:getRadius() == 4 and s:getCenterPos().y == 2)
        s:removeCreature({x = 1, y = 2, z = 3})
    )");
    // The spawn made by Spawn.create never joins the manager, and deleting nil leaves the first
    // one alone, so one remains. It holds one creature, because adding nil records nothing.
    EXPECT_EQ(test::evalLua("#g_creatures.getSpawns()"), "1");
    EXPECT_EQ(test::evalLua("#g_creatures.getSpawns()[1]:getCreatures()"), "1");
    EXPECT_EQ(test::evalLua("g_creatures.getSpawn({x = 9, y = 9, z = 9})"), "nil");
    // Adding spawns from a script does not mark them as loaded; only a successful file load does.
    EXPECT_EQ(test::evalLua("g_creatures.isSpawnLoaded()"), "false");
    EXPECT_EQ(placed().size(), 1u);
}

} // namespace
