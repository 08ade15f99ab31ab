/*
 * Checks the functions registered into Lua by evaluating expressions and comparing the results as
 * text. Each test opens and closes its own Lua state. The g_app object is global, so what a test
 * sets on it stays.
 */
#include <gtest/gtest.h>

#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>

namespace {

class LuaFunctionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lua.init();
        g_app.registerLuaFunctions();
    }
    void TearDown() override { g_lua.closeLuaState(); }

    static std::string eval(const std::string& expression) { return test::evalLua(expression); }
};

} // namespace

TEST_F(LuaFunctionsTest, GlobalFunctions)
{
    // Text that does not parse yields a default, not an error: three numbers give the rect 0 0 0
    // 0, a bad size -1 -1. stringtoip raises instead.
    const std::pair<const char*, const char*> cases[] = {
        {"recttostring(torect('1 2 3 4'))", "1 2 3 4"},
        {"recttostring(torect('1 2 3'))", "0 0 0 0"},
        {"torect('1 2 3 4 ').width", "0"},
        {"torect('').height", "0"},
        {"sizetostring(tosize('abc'))", "-1 -1"},
        {"pointtostring(topoint('abc'))", "0 0"},
        {"colortostring(tocolor('no colour'))", "#ffffffff"},
        {"colortostring({r = 255, g = 0, b = 128, a = 255})", "#ff0080ff"},
        {"colortostring({r = 1, g = 15, b = 16, a = 254})", "#010f10fe"},
        {"recttostring({x = -1, y = 2, width = 3, height = 4})", "-1 2 3 4"},
        {"pointtostring()", "0 0"},
        {"sizetostring()", "-1 -1"},
        {"stringtoip('255.255.255.255')", "4294967295"},
        {"iptostring(stringtoip('10.1.2.3'))", "10.1.2.3"},
        {"#listSubnetAddresses(stringtoip('10.0.0.1'), 32)", "1"},
        {"select('#', ucwords('hello world'))", "0"},
        {"pcall(stringtoip, '1.2.3')", "false"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(LuaFunctionsTest, ApplicationTableHoldsItsTwentyEightFunctions)
{
    g_app.setName("Zorvanex");
    EXPECT_EQ(eval("g_app.getName()"), "Zorvanex");
    // The extra argument, which a colon call would pass, is ignored.
    EXPECT_EQ(eval("g_app.getName(g_app)"), "Zorvanex");
    // An exact count: registering or dropping a g_app function must change it here.
    EXPECT_EQ(eval("(function() local n = 0 for _ in pairs(g_app) do n = n + 1 end return n end)()"), "28");
    EXPECT_EQ(eval("g_app.getOs()"), "windows");
    EXPECT_EQ(eval("g_app.getPresentationMode()"), g_app.getPresentationMode());
    // Set from Lua and read back in C++: 5000 is capped to 1000.
    g_lua.loadBuffer("g_app.setBackgroundPaneMaxFps(5000)", "@test");
    g_lua.safeCall(0, 0);
    EXPECT_EQ(g_app.getBackgroundPaneMaxFps(), 1000);
}

TEST_F(LuaFunctionsTest, CastErrorsNameTheArgumentsOwnLuaType)
{
    // select drops pcall's status, leaving the message, which must name the type passed: 5 is a
    // 'number'.
    EXPECT_NE(eval("select(2, pcall(g_window.move, 5))").find("attempt to cast a 'number' lua value to 'TPoint<int>'"),
              std::string::npos)
        << eval("select(2, pcall(g_window.move, 5))");
}
