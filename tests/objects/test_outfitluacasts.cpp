/*
 * Checks how an Outfit crosses between C++ and Lua. Tables are read either directly with
 * luavalue_cast or through small bound functions that take an Outfit, and echoOutfit sends one
 * back as a table. Whether addons and mount take part depends on two feature switches in the
 * global g_game, so the tests set these before converting.
 */
#include <gtest/gtest.h>

#include <client/game/game.h>
#include <client/objects/outfitluacasts.h>
#include <client/objects/outfitluafunctions.h>
#include <tests/support/luarunner.h>

namespace {

class OutfitLua : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lua.init();
        registerOutfitLuaFunctions();
        // Makes a round trip: the argument table is read into an Outfit and the result is pushed
        // as a new table.
        g_lua.bindGlobalFunction("echoOutfit", [](const Outfit& outfit) { return outfit; });
        g_lua.bindGlobalFunction("categoryOf",
                                 [](const Outfit& outfit) { return static_cast<int>(outfit.getCategory()); });
        setFeatures(false, false);
    }
    void TearDown() override
    {
        // Must run before the state is closed. A test that leaves a value on the Lua stack fails
        // here.
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
        // g_game outlives the fixture, so a switch left on would reach the next test.
        setFeatures(false, false);
    }

    static void setFeatures(bool addons, bool mounts)
    {
        g_game.setFeature(Qzc::OutfitAddons, addons);
        g_game.setFeature(Qzc::Mounts, mounts);
    }

    // Reads a Lua table into an outfit that already has addons 3 and mount 500.
    static Outfit readInto(const std::string& table)
    {
        // The presets differ from what the tables hold, so a field the cast skips can be told from
        // one it reads.
        Outfit outfit;
        outfit.setAddons(3);
        outfit.setMount(500);
        outfit.setCategory(ThingCategoryItem);
        // The loaded chunk is called with no arguments and one result; that table is then at -1
        // for the cast, and pop restores the stack.
        g_lua.loadBuffer("return " + table, "=test");
        g_lua.safeCall(0, 1);
        EXPECT_TRUE(luavalue_cast(-1, outfit));
        g_lua.pop();
        return outfit;
    }
};

TEST_F(OutfitLua, FeatureFieldsAreReadOnlyWhileTheirFeatureIsOn)
{
    const std::string table = "{type=130, auxType=7, head=77, body=94, legs=132, feet=19, addons=1, mount=0}";
    struct Case
    {
        bool addonsOn, mountsOn;
        int addons, mount;
    };
    // With addons off the table's addons=1 is ignored and the preset 3 stays; with mounts on,
    // mount=0 is a real value and replaces 500.
    for(const Case c :
        {Case{false, false, 3, 500}, Case{true, false, 1, 500}, Case{false, true, 3, 0}, Case{true, true, 1, 0}}) {
        setFeatures(c.addonsOn, c.mountsOn);
        const Outfit outfit = readInto(table);
        EXPECT_EQ(outfit.getAddons(), c.addons) << c.addonsOn;
        EXPECT_EQ(outfit.getMount(), c.mount) << c.mountsOn;
        EXPECT_EQ(outfit.getId(), 130);
        EXPECT_EQ(outfit.getAuxId(), 7);
        EXPECT_EQ(outfit.getHead(), 77);
        EXPECT_EQ(outfit.getBodyColor(), Outfit::getColor(94));
        EXPECT_EQ(outfit.getLegsColor(), Outfit::getColor(132));
        EXPECT_EQ(outfit.getFeetColor(), Outfit::getColor(19));
        // The category has no Lua form.
        EXPECT_EQ(outfit.getCategory(), ThingCategoryItem);
    }
}

TEST_F(OutfitLua, PushedTablesCarryTheFeatureFieldsOnlyWhenOn)
{
    const std::string echo = "echoOutfit({type=5, auxType=6, head=1, body=2, legs=3, feet=4, addons=2, mount=9})";
    // With both features off the six fields are type, auxType, head, body, legs and feet. The
    // count is left in a global so that the next call can read it.
    test::runLua("local o = " + echo + " fields = 0 for _ in pairs(o) do fields = fields + 1 end");
    EXPECT_EQ(test::evalLua("fields"), "6");
    EXPECT_EQ(test::evalLua(echo + ".addons"), "nil");
    setFeatures(true, true);
    EXPECT_EQ(test::evalLua(echo + ".addons"), "2");
    EXPECT_EQ(test::evalLua(echo + ".mount"), "9");
    EXPECT_EQ(test::evalLua(echo + ".feet"), "4");
    EXPECT_EQ(test::evalLua(echo + ".auxType"), "6");
    // A table with nothing but a type still converts, and the category stays the one a new Outfit
    // starts with.
    EXPECT_EQ(test::evalLua("categoryOf({type=5})"), "1");
}

TEST_F(OutfitLua, GetOutfitColorGivesTheColourTable)
{
    EXPECT_EQ(test::evalLua("getOutfitColor(77).r .. ',' .. getOutfitColor(77).g .. ',' .. getOutfitColor(77).b"),
              "255,85,0");
    // 133 is the first index past the table, which is white.
    EXPECT_EQ(test::evalLua("getOutfitColor(133).g"), "255");
}

} // namespace
