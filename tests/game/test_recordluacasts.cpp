/*
 * Checks how game records cross between C++ and Lua, casting Lua tables into records and pushing
 * records back as Lua values. The tests pin what happens to missing, oversized and wrongly typed
 * fields, and that a failed cast leaves the record alone. Each test starts with a fresh Lua state
 * and must leave its stack empty.
 */
#include <gtest/gtest.h>

#include <client/game/game.h>
#include <client/game/recordluacasts.h>
#include <client/game/unjustifiedpointsluacasts.h>
#include <client/map/positionluacasts.h>
#include <client/objects/outfitluacasts.h>
#include <tests/support/luarunner.h>

namespace {

class RecordLuaCasts : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lua.init();
        // A version change rebuilds the features that other tests switched on.
        g_game.setClientVersion(1000);
        // Passing through 1000 first makes this a real change even if the version was already 0.
        g_game.setClientVersion(0);
    }
    void TearDown() override
    {
        // Whatever a test pushes it has to take off again, by pop or by setGlobal.
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
    }

    // Casts the value of a Lua expression; the record stays as it was when the cast fails.
    template<typename T>
    bool cast(const std::string& expression, T& record)
    {
        // The chunk returns one value, which stays on top of the stack for the cast and is popped
        // whether or not the cast succeeds.
        g_lua.loadBuffer("return " + expression, "=test");
        g_lua.safeCall(0, 1);
        const bool ok = luavalue_cast(-1, record);
        g_lua.pop();
        return ok;
    }
};

TEST_F(RecordLuaCasts, PositionsAreTablesAndTheInvalidOneIsNil)
{
    push_luavalue(Position());
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    // With floor 7 the position is valid, although x and y hold the same values as in the invalid
    // one.
    push_luavalue(Position(65535, 65535, 7));
    EXPECT_TRUE(g_lua.isTable());
    g_lua.pop();
    Position position(1, 2, 3);
    EXPECT_FALSE(cast("nil", position));
    EXPECT_EQ(position, Position(1, 2, 3));
    // The missing y and z become 0 and do not keep the earlier 2 and 3.
    EXPECT_TRUE(cast("{x = 100}", position));
    EXPECT_EQ(position, Position(100, 0, 0));
}

TEST_F(RecordLuaCasts, ByteFieldsKeepTheLowBitsAndMissingFieldsReadZero)
{
    UnjustifiedPoints points;
    points.skullTime = 9;
    EXPECT_FALSE(cast("'points'", points));
    EXPECT_EQ(points.skullTime, 9);
    // 300 keeps its low eight bits, 300 - 256 = 44, and text that is no number reads as 0.
    EXPECT_TRUE(cast("{killsDay = 300, killsWeek = 'x', skullTime = 7}", points));
    EXPECT_EQ(points, (UnjustifiedPoints{44, 0, 0, 0, 0, 0, 7}));
    push_luavalue(points);
    g_lua.setGlobal("p");
    // Joining nil to a string is an error in Lua, so this also shows that zero fields are written.
    EXPECT_EQ(test::evalLua("p.killsDay .. ' ' .. p.skullTime .. ' ' .. p.killsMonthRemaining"), "44 7 0");

    Light light;
    EXPECT_TRUE(cast("{intensity = 300, color = 215}", light));
    EXPECT_EQ(light.intensity, 44);
    EXPECT_EQ(light.color, 215);

    MarketData market;
    EXPECT_TRUE(cast("{name = 'axe', category = 3, tradeAs = 70000}", market));
    EXPECT_EQ(market.name, "axe");
    EXPECT_EQ(market.category, 3);
    // 70000 - 65536 leaves 4464 in the 16-bit field.
    EXPECT_EQ(market.tradeAs, 70000 & 0xffff);
    // A table is no string, so the name becomes empty, and the category falls from 3 back to 0.
    EXPECT_TRUE(cast("{name = {}}", market));
    EXPECT_EQ(market.name, "");
    EXPECT_EQ(market.category, 0);
}

TEST_F(RecordLuaCasts, OutfitColoursComeFromTheirIndexes)
{
    Outfit outfit;
    // Gives the head a colour other than white first, so that white after the next cast must come
    // from index 200 and is not left over.
    ASSERT_TRUE(cast("{head = 10}", outfit));
    ASSERT_NE(outfit.getHeadColor(), Color::white);
    ASSERT_TRUE(cast("{type = 128, head = 200, addons = 3}", outfit));
    EXPECT_EQ(outfit.getId(), 128);
    EXPECT_EQ(outfit.getHeadColor(), Color::white);
    // Without feature 44 the addons are neither read nor written.
    EXPECT_EQ(outfit.getAddons(), 0);
    push_luavalue(outfit);
    g_lua.setGlobal("o");
    EXPECT_EQ(test::evalLua("o.addons"), "nil");
}

} // namespace
