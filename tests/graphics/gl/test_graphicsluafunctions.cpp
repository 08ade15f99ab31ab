/*
 * Checks that Lua scripts can query the graphics device and choose its painter, by evaluating
 * expressions as text and comparing them with the state on the C++ side. The fixture starts the
 * device, then the Lua state, then registers the functions, and takes them down in reverse.
 */
#include "glfixture.h"

#include <framework/graphics/graphicsluafunctions.h>
#include <tests/support/luarunner.h>

namespace {

// Scripts on a device with the fixed-function painter only.
class GraphicsLuaFunctions : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        g_lua.init();
        registerGraphicsLuaFunctions();
    }
    void TearDown() override
    {
        // Scripts end before the device they can call into is torn down.
        g_lua.closeLuaState();
        GlTest::TearDown();
    }
};

} // namespace

TEST_F(GraphicsLuaFunctions, ScriptsSeeTheDeviceAndChooseThePainter)
{
    // The rows run in order and share the device, so a query sees what the row before it selected.
    // The last selection is engine 1, which the check after the loop relies on. The renderer,
    // version and cache values are read while the table is built.
    const std::pair<std::string, std::string> cases[] = {
        {"(function() local n = 0 for _ in pairs(g_graphics) do n = n + 1 end return n end)()", "11"},
        {"g_graphics.getPainterEngine()", "1"},
        {"g_graphics.isPainterEngineAvailable(1)", "true"},
        {"g_graphics.isPainterEngineAvailable(2)", "true"},
        {"g_graphics.selectPainterEngine(2)", "true"},
        {"g_graphics.getPainterEngine()", "2"},
        // An unknown engine gets the OpenGL 1 painter, and the script is told.
        {"g_graphics.selectPainterEngine(7)", "false"},
        {"g_graphics.getPainterEngine()", "1"},
        {"g_graphics.selectPainterEngine(1)", "true"},
        {"g_graphics.getViewportSize().width .. 'x' .. g_graphics.getViewportSize().height", "800x600"},
        {"g_graphics.canCacheBackbuffer()", g_graphics.canCacheBackbuffer() ? "true" : "false"},
        {"g_graphics.getRenderer()", g_graphics.getRenderer()},
        {"g_graphics.getVendor() ~= ''", "true"},
        {"g_graphics.getVersion() == '" + g_graphics.getVersion() + "'", "true"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(test::evalLua(expression), expected) << expression;
    EXPECT_EQ(g_painter, g_painterOGL1.get());

    test::runLua("g_graphics.setShouldUseShaders(false)");
    EXPECT_FALSE(g_graphics.shouldUseShaders());
    EXPECT_EQ(test::evalLua("g_graphics.shouldUseShaders()"), "false");
    // The flag lives in the shared g_graphics, so it is set back for the tests that follow.
    g_graphics.setShouldUseShaders(true);
}
