/*
 * Runs Lua expressions that carry positions between tables and C++ and compares the text of their
 * results. Each test has a fresh Lua state with the map functions and echo, which sends a position
 * through the casts both ways. TearDown requires an empty stack, so a test must pop what it
 * pushes.
 */
#include <gtest/gtest.h>

#include <client/map/mapluafunctions.h>
#include <client/map/positionluacasts.h>
#include <tests/support/luarunner.h>

namespace {

class PositionLua : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lua.init();
        registerMapLuaFunctions();
        g_lua.bindGlobalFunction("echo", [](const Position& p) { return p; });
    }
    void TearDown() override
    {
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
    }

    std::string eval(const std::string& expression) { return test::evalLua(expression); }
};

} // namespace

TEST_F(PositionLua, GlobalsTakeTablesAndGiveNumbers)
{
    // Directions reach Lua as numbers: 4 is NorthEast and 1 is East, the answer for positions that
    // differ just in floor.
    EXPECT_EQ(eval("getDirectionFromPos({x=100,y=100,z=7},{x=101,y=99,z=7})"), "4");
    EXPECT_EQ(eval("getDirectionFromPos({x=100,y=100,z=7},{x=100,y=100,z=6})"), "1");
    EXPECT_EQ(eval("getAngleFromPos({x=100,y=100,z=7},{x=100,y=100,z=6})"), "-1");
    EXPECT_EQ(eval("string.format('%.4f', getAngleFromPos({x=0,y=0,z=7},{x=0,y=1,z=7}))"), "4.7124");
}

TEST_F(PositionLua, AnyValueButATableRaisesTheCastError)
{
    // The string shows that text is not parsed as a position. pcall catches the error, and
    // select(2, ...) passes on its message.
    for(const char* value : {"5", "'1 2 3'", "true", "print"}) {
        const std::string message = eval(std::string("select(2, pcall(getAngleFromPos, ") + value + ", {}))");
        EXPECT_NE(message.find("lua value to 'Position'"), std::string::npos) << value << ": " << message;
    }
}

TEST_F(PositionLua, TablesReadFieldByFieldAndTheInvalidPositionIsNil)
{
    EXPECT_EQ(eval("(function(p) return p.x .. ' ' .. p.y .. ' ' .. p.z end)(echo({x=-3, y=70000, z=15}))"),
              "-3 70000 15");
    // A missing or non-number field reads 0; the floor is 16 bits.
    EXPECT_EQ(eval("(function(p) return p.x .. ' ' .. p.y .. ' ' .. p.z end)(echo({y='x', z=65537}))"), "0 0 1");
    // Nil stands for the whole default triple; with floor 0 the same x and y come back as a table.
    EXPECT_EQ(eval("echo({x=65535, y=65535, z=255})"), "nil");
    EXPECT_EQ(eval("echo({x=65535, y=65535, z=0}).z"), "0");
}

TEST_F(PositionLua, FailedCastLeavesThePositionUnchanged)
{
    Position p(1, 2, 3);
    g_lua.pushInteger(5);
    EXPECT_FALSE(luavalue_cast(-1, p));
    g_lua.pushNil();
    EXPECT_FALSE(luavalue_cast(-1, p));
    // The casts leave the values on the stack, so both are still there to pop.
    g_lua.pop(2);
    EXPECT_EQ(p, Position(1, 2, 3));
}
