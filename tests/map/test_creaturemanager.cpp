// g_creatures keeps its loaded flag for the whole process; CTest runs every test on its own.
#include <gtest/gtest.h>

#include <client/map/creaturemanager.h>
#include <client/map/creaturetypeluafunctions.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/outfitluafunctions.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>
#include <tests/support/resourcedirtest.h>
#include <tests/support/stdoutcapture.h>
#include <tools/mapdata/xmlgenerator.h>

namespace {

using mapgen::creatureFile;

// g_creatures is one object for the whole process, so a new manager is assigned on both sides of a
// test instead of being built by the fixture. Tests write their XML through m_dir and then load it
// by the same name.
class CreatureManagerTest : public test::ResourceDirTest
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        g_creatures = CreatureManager();
    }
    void TearDown() override
    {
        // A fresh manager: clear() keeps the loaded flags, which later tests read.
        g_creatures = CreatureManager();
        ResourceDirTest::TearDown();
    }

    // Keeps the order and the duplicates of the manager's own list, so comparing the result checks
    // both as well as the names.
    static std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for(const CreatureTypePtr& type : g_creatures.getCreatures())
            list.push_back(type->getName());
        return list;
    }

    // The failure of a load, or an empty text when it succeeds.
    static std::string failureOf(const std::function<void()>& load)
    {
        // Only std::exception becomes text. Anything else that is thrown passes through to
        // GoogleTest and fails the test.
        try {
            load();
        } catch(const std::exception& e) {
            return e.what();
        }
        return std::string();
    }
};

TEST_F(CreatureManagerTest, NormalisesNamesWhenReadingAndLookingUp)
{
    // The stored name is trimmed, lowered and capitalised word by word: "  rat KING " becomes "Rat
    // King".
    m_dir.write("king.xml", creatureFile("monster", "  rat KING ", {{"type", "21"}}));
    g_creatures.loadSingleCreature("king.xml");
    ASSERT_EQ(names(), std::vector<std::string>{"Rat King"});
    // The look-up normalises its argument the same way, so "RAT king" finds the stored type, and
    // the very same pointer comes back.
    EXPECT_EQ(g_creatures.getCreatureByName("RAT king"), g_creatures.getCreatures()[0]);
    // Only the ends are trimmed. The two spaces between the words stay.
    EXPECT_EQ(CreatureType::normalizeName("\tdRAGON  lord\n"), "Dragon  Lord");
}

TEST_F(CreatureManagerTest, BuildsTheOutfitFromTheLookElement)
{
    struct Case
    {
        mapgen::Attributes look;
        ThingCategory category;
        int id;
        int auxId;
        int head;
    };
    // In the first row type 0 counts as no creature look, so typeex supplies the item id 1234 and
    // the outfit id stays at its default. In the second a real type wins and typeex is ignored,
    // leaving the auxiliary id 0. In the third a negative type also falls back to an item, with id
    // 0 for want of a typeex, and the head "blue" reads as 0 because it is not a number.
    const Case cases[] = {
        {{{"type", "0"}, {"typeex", "1234"}}, ThingCategoryItem, Outfit().getId(), 1234, 0},
        {{{"type", "35"}, {"typeex", "1234"}, {"head", "7"}}, ThingCategoryCreature, 35, 0, 7},
        {{{"type", "-3"}, {"head", "blue"}}, ThingCategoryItem, Outfit().getId(), 0, 0},
    };
    for(const Case& c : cases) {
        // Each case reuses c.xml and reads entry 0, so types from the case before must be gone.
        g_creatures.clear();
        m_dir.write("c.xml", creatureFile("npc", "x", c.look));
        g_creatures.loadSingleCreature("c.xml");
        ASSERT_EQ(g_creatures.getCreatures().size(), 1u);
        const Outfit outfit = g_creatures.getCreatures()[0]->getOutfit();
        EXPECT_EQ(outfit.getCategory(), c.category);
        EXPECT_EQ(outfit.getId(), c.id);
        EXPECT_EQ(outfit.getAuxId(), c.auxId);
        EXPECT_EQ(outfit.getHead(), c.head);
        // The colour has to follow the head index, including index 0 when the attribute is absent
        // or unreadable.
        EXPECT_EQ(outfit.getHeadColor(), Outfit::getColor(c.head));
    }

    // Body, legs and feet get different numbers, so values read into the wrong part of these three
    // would show.
    m_dir.write("full.xml",
                creatureFile(
                    "monster", "Knight",
                    {{"type", "131"}, {"body", "1"}, {"legs", "2"}, {"feet", "3"}, {"addons", "3"}, {"mount", "368"}}));
    g_creatures.loadSingleCreature("full.xml");
    const Outfit knight = g_creatures.getCreatureByName("knight")->getOutfit();
    EXPECT_EQ(knight.getBody(), 1);
    EXPECT_EQ(knight.getLegs(), 2);
    EXPECT_EQ(knight.getFeet(), 3);
    EXPECT_EQ(knight.getAddons(), 3);
    EXPECT_EQ(knight.getMount(), 368);
}

TEST_F(CreatureManagerTest, CreatureFileFailuresReachTheCallerAndKeepEarlierTypes)
{
    m_dir.write("good.xml", creatureFile("monster", "Rat", {{"type", "21"}}));
    // Ghost has no look attributes. Loading it neither throws nor logs and adds no type, so the
    // list still holds Rat alone.
    m_dir.write("nolook.xml", creatureFile("monster", "Ghost", {}));
    m_dir.write("root.xml", creatureFile("creature", "Bad", {{"type", "1"}}));
    m_dir.write("broken.xml", "<monster name=\"x\"><look></monster>");
    m_dir.write("deep.xml", mapgen::nested("monster", 300));
    test::StdoutCapture log;
    g_creatures.loadSingleCreature("good.xml");
    g_creatures.loadSingleCreature("nolook.xml");
    EXPECT_EQ(names(), std::vector<std::string>{"Rat"});
    EXPECT_EQ(log.text(), "");

    EXPECT_EQ(failureOf([] { g_creatures.loadSingleCreature("root.xml"); }), "invalid root tag name");
    // 300 nested elements are past the limit of 256, and the loader reports this as an error of
    // its own.
    EXPECT_EQ(failureOf([] { g_creatures.loadSingleCreature("deep.xml"); }),
              "cannot load creature buffer: elements nest deeper than 256 levels");
    // rfind with position 0 is a "starts with" test. What follows the prefix is the parser's
    // wording and is left open.
    EXPECT_EQ(failureOf([] { g_creatures.loadSingleCreature("broken.xml"); }).rfind("cannot load creature buffer: ", 0),
              0u);
    EXPECT_NE(failureOf([] { g_creatures.loadSingleCreature("missing.xml"); }), "");
    // None of the four failed loads removed Rat or left a half-read type behind.
    EXPECT_EQ(names(), std::vector<std::string>{"Rat"});
}

TEST_F(CreatureManagerTest, MonstersListReadsFilesBesideIt)
{
    // Both folders hold a rat.xml, but the creature names differ, so the resulting name tells
    // which of the two files was read.
    m_dir.write("data/monsters/rat.xml", creatureFile("monster", "rat", {{"type", "21"}}));
    m_dir.write("data/monsters/monsters.xml", mapgen::monstersList({"rat", "rat.xml"}));
    m_dir.write("rat.xml", creatureFile("monster", "top rat", {{"type", "22"}}));
    m_dir.write("monsters.xml", mapgen::monstersList({"rat"}));
    EXPECT_FALSE(g_creatures.isLoaded());

    g_creatures.loadMonsters("data/monsters/monsters.xml");
    EXPECT_TRUE(g_creatures.isLoaded());
    g_creatures.loadMonsters("data/monsters/monsters.xml");
    // The entries "rat" and "rat.xml" both lead to the same file, which gives two types per load.
    // The second load is not skipped although the flag is set, and equal names are not merged: 2
    // entries times 2 loads make 4.
    EXPECT_EQ(names(), std::vector<std::string>(4, "Rat"));

    // Without a directory in its name the list's files are named by "file" alone.
    g_creatures.clear();
    g_creatures.loadMonsters("monsters.xml");
    EXPECT_EQ(names(), std::vector<std::string>{"Top Rat"});

    g_creatures.clear();
    EXPECT_TRUE(g_creatures.isLoaded());
    EXPECT_TRUE(g_creatures.getCreatures().empty());
}

TEST_F(CreatureManagerTest, MonstersListFailuresLeaveTheFlagUnset)
{
    m_dir.write("bad.xml", "<monsters><monster file=\"x\"></monsters>");
    m_dir.write("root.xml", "<creatures/>");
    // "rat" comes first and loads, then "missing" fails. This makes a list that is read only in
    // part.
    m_dir.write("list.xml", mapgen::monstersList({"rat", "missing"}));
    m_dir.write("rat.xml", creatureFile("monster", "rat", {{"type", "21"}}));

    const std::string parse = failureOf([] { g_creatures.loadMonsters("bad.xml"); });
    // The parser's own message follows the opening quote, so only the start is compared and the
    // whole text is printed on failure.
    EXPECT_EQ(parse.rfind("cannot open monsters file 'bad.xml': '", 0), 0u) << parse;
    EXPECT_EQ(failureOf([] { g_creatures.loadMonsters("root.xml"); }), "malformed monsters xml file");
    EXPECT_NE(failureOf([] { g_creatures.loadMonsters("list.xml"); }), "");
    // Types read before the failing entry stay in the manager, yet a list read in part does not
    // count as loaded.
    EXPECT_EQ(names(), std::vector<std::string>{"Rat"});
    EXPECT_FALSE(g_creatures.isLoaded());
}

TEST_F(CreatureManagerTest, NpcFolderStopsAtItsFirstFailingFile)
{
    m_dir.write("npcs/a.xml", creatureFile("npc", "Alice", {{"type", "128"}}));
    // The .txt file is read like the .xml one: loadNpcs does not choose files by extension.
    m_dir.write("npcs/b.txt", creatureFile("npc", "Bob", {{"type", "129"}}));
    g_creatures.loadNpcs("npcs");
    std::vector<std::string> got = names();
    // The order of a directory listing is not something to rely on, so the names are sorted before
    // they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Alice", "Bob"}));
    // Reading NPCs leaves this flag alone; in these tests it is a monsters list read to its end
    // that sets it.
    EXPECT_FALSE(g_creatures.isLoaded());

    EXPECT_EQ(failureOf([] { g_creatures.loadNpcs("nowhere"); }), "NPCs folder 'nowhere' was not found.");

    g_creatures.clear();
    // A single file keeps the outcome independent of the order in which the folder is listed.
    m_dir.write("bad/only.xml", creatureFile("person", "Carl", {{"type", "1"}}));
    // The message comes from the file itself, which also shows that a folder name ending in a
    // slash is accepted.
    EXPECT_EQ(failureOf([] { g_creatures.loadNpcs("bad/"); }), "invalid root tag name");
    EXPECT_TRUE(g_creatures.getCreatures().empty());
}

TEST_F(CreatureManagerTest, LookUpsWarnAndAnswerTheNullType)
{
    m_dir.write("item.xml", creatureFile("monster", "Chest", {{"typeex", "1740"}}));
    m_dir.write("rat.xml", creatureFile("monster", "Rat", {{"type", "21"}}));
    g_creatures.loadSingleCreature("rat.xml");
    g_creatures.loadSingleCreature("item.xml");

    // One look-up serves both kinds of look: 1740 matches the item id of Chest, 21 the creature id
    // of Rat.
    EXPECT_EQ(g_creatures.getCreatureByLook(1740)->getName(), "Chest");
    EXPECT_EQ(g_creatures.getCreatureByLook(21)->getName(), "Rat");
    // A creature look has item id 0.
    EXPECT_EQ(g_creatures.getCreatureByLook(0)->getName(), "Rat");

    test::StdoutCapture log;
    const CreatureTypePtr& missing = g_creatures.getCreatureByName("  nobody ");
    // A failed look-up answers a real object with an empty name, not a null pointer. Callers can
    // use it directly and must ask isNullCreature() to notice the miss.
    ASSERT_TRUE(missing);
    EXPECT_TRUE(g_creatures.isNullCreature(missing));
    EXPECT_EQ(missing->getName(), "");
    // The warning carries the normalised name, "Nobody", not the text that was passed in.
    EXPECT_EQ(log.count("could not find creature with name: Nobody"), 1u);
    EXPECT_TRUE(g_creatures.isNullCreature(g_creatures.getCreatureByLook(5)));
    EXPECT_EQ(log.count("could not find creature with looktype: 5"), 1u);
}

TEST_F(CreatureManagerTest, CastMakesAnUnplacedCreatureOfTheType)
{
    CreatureTypePtr type(new CreatureType);
    CreaturePtr plain = type->cast();
    EXPECT_EQ(plain->getName(), "");
    EXPECT_EQ(plain->getDirection(), Qzc::North);
    EXPECT_EQ(plain->getOutfit().getId(), Outfit().getId());

    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setId(35);
    type->setName("old DEMON");
    type->setOutfit(outfit);
    type->setDirection(Qzc::West);
    const CreaturePtr creature = type->cast();
    // cast() normalises the name for the creature only. The type keeps "old DEMON" as it was set,
    // which the last check confirms.
    EXPECT_EQ(creature->getName(), "Old Demon");
    EXPECT_EQ(creature->getDirection(), Qzc::West);
    // The creature's own outfit rules apply to what the type hands over.
    Creature expected;
    // The expected outfit is passed through Creature::setOutfit() instead of being written out as
    // 35, so the test holds whatever that setter changes.
    expected.setOutfit(outfit);
    EXPECT_EQ(creature->getOutfit().getId(), expected.getOutfit().getId());
    EXPECT_EQ(creature->getOutfit().getCategory(), expected.getOutfit().getCategory());
    EXPECT_EQ(creature->getId(), 0u);
    EXPECT_EQ(type->getName(), "old DEMON");
}

TEST_F(CreatureManagerTest, ScriptsReachTypesAndSeeLoaderErrors)
{
    // The Lua state has to exist before the functions are registered in it.
    g_lua.init();
    registerOutfitLuaFunctions();
    registerCreatureLuaFunctions();
    registerCreatureTypeLuaFunctions();
    m_dir.write("rat.xml", creatureFile("monster", "rat", {{"type", "21"}}));

    test::runLua("g_creatures.loadSingleCreature('rat.xml')");
    EXPECT_EQ(test::evalLua("g_creatures.getCreatures()[1]:getName()"), "Rat");
    EXPECT_EQ(test::evalLua("g_creatures.getCreatureByName('rat'):getOutfit().type"), "21");
    EXPECT_EQ(test::evalLua("g_creatures.getCreatureByName('rat'):cast():getName()"), "Rat");
    // The C++ exception for the missing folder arrives in Lua as an ordinary error, which pcall
    // turns into false.
    EXPECT_EQ(test::evalLua("pcall(g_creatures.loadNpcs, 'none')"), "false");
    test::runLua(R"(
        local t = CreatureType.create()
        t:setName('Tom')
        t:setSpawnTime(30)
        assert(t:getSpawnTime() == 30 and t:getName() == 'Tom')
    )");
    // Loading a single creature does not mark the manager as loaded.
    EXPECT_EQ(test::evalLua("g_creatures.isLoaded()"), "false");
    g_lua.closeLuaState();
}

} // namespace
