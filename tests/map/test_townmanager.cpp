/*
 * Exercises the global town list from C++ and from Lua scripts. Since the list outlives a test,
 * the fixture empties it before and after each one, and it gives each test a fresh Lua state in
 * which the town functions are registered. The tests cover which additions are kept, what a failed
 * search answers, the sort order and the single position behind two pairs of script functions.
 */
#include <gtest/gtest.h>

#include <client/map/townluafunctions.h>
#include <client/map/townmanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>

namespace {

class TownManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_towns.clear();
        g_lua.init();
        registerTownLuaFunctions();
    }
    void TearDown() override
    {
        g_lua.closeLuaState();
        g_towns.clear();
    }

    static std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for(const TownPtr& town : g_towns.getTowns())
            list.push_back(town->getName());
        return list;
    }
};

TEST_F(TownManagerTest, KeepsOneTownPerIdAndAnswersTheNullTown)
{
    g_towns.addTown(TownPtr(new Town(1, "Zen", Position(10, 20, 7))));
    g_towns.addTown(TownPtr(new Town(1, "Other", Position(1, 1, 1))));
    g_towns.addTown(nullptr);
    // The second town with id 1 and the null pointer were both dropped, and the first town stayed
    // unchanged.
    ASSERT_EQ(names(), std::vector<std::string>{"Zen"});
    EXPECT_EQ(g_towns.getTown(1)->getPos(), Position(10, 20, 7));

    // A failed search gives a town with id 0, no name and an invalid position, not a null pointer.
    for(const TownPtr& town : {g_towns.getTown(99), g_towns.getTownByName("Nowhere")}) {
        ASSERT_TRUE(town);
        EXPECT_EQ(town->getId(), 0u);
        EXPECT_EQ(town->getName(), "");
        EXPECT_FALSE(town->getPos().isValid());
    }

    g_towns.removeTown(1);
    // No town has id 5, and removing it does nothing.
    g_towns.removeTown(5);
    EXPECT_TRUE(g_towns.getTowns().empty());
}

TEST_F(TownManagerTest, SortsByNameByteByByteKeepingEqualNamesInOrder)
{
    int id = 0;
    for(const char* name : {"Zen", "Ab", "Abc", "ab", "Ab"})
        g_towns.addTown(TownPtr(new Town(++id, name, Position())));
    g_towns.sort();
    // Bytes put capitals before small letters, so Zen comes ahead of ab.
    EXPECT_EQ(names(), (std::vector<std::string>{"Ab", "Ab", "Abc", "Zen", "ab"}));
    // Ids follow the order of insertion, so the two towns named Ab are 2 and 5 and must stay in
    // that order.
    EXPECT_EQ(g_towns.getTowns()[0]->getId(), 2u);
    EXPECT_EQ(g_towns.getTowns()[1]->getId(), 5u);
}

TEST_F(TownManagerTest, ScriptsEditTownsAndTheTemplePosition)
{
    test::runLua(R"(
        local town = Town.create()
        town:setId(3)
        town:setName('Harbour')
        town:setPos({x = 1, y = 2, z = 3})
        town:setTemplePos({x = 4, y = 5, z = 6})
        g_towns.addTown(town)
        g_towns.addTown(nil)
    )");
    // Both setters write the same position: the later temple position replaced x = 1 with 4.
    EXPECT_EQ(test::evalLua("g_towns.getTown(3):getPos().x"), "4");
    EXPECT_EQ(test::evalLua("g_towns.getTownByName('Harbour'):getTemplePos().z"), "6");
    EXPECT_EQ(test::evalLua("g_towns.getTown(99):getId()"), "0");
    EXPECT_EQ(test::evalLua("#g_towns.getTowns()"), "1");
}

} // namespace
