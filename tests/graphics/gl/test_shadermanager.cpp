/*
 * Checks how g_shaders creates, names, replaces and drops painter programs, from C++ and from Lua.
 * The fixture starts the manager for each test and ends it afterwards. The tests write fragment
 * sources as files or pass them as code, then look at three things: the returned program, the one
 * stored under the name, and the logged errors. One test also draws with an item program, because
 * there the item uniform takes the index of the transform.
 */
#include "shadertest.h"

#include <gmock/gmock.h>

#include <framework/graphics/graphicsluafunctions.h>
#include <framework/graphics/shaderluafunctions.h>
#include <framework/graphics/shadermanager.h>
#include <framework/lua/luainterface.h>
#include <tests/platform/logcapture.h>
#include <tests/support/luarunner.h>

namespace {

// Each map uniform takes part in the colour, since a GLSL compiler may drop an unused one and its
// location would then be -1.
const char* const kWaveShader = R"(
varying mediump vec2 v_TexCoord;
uniform lowp vec4 u_Color;
uniform sampler2D u_Tex0;
uniform highp vec2 u_MapCenterCoord;
uniform highp vec2 u_MapGlobalCoord;
uniform highp float u_MapZoom;
void main()
{
    gl_FragColor = texture2D(u_Tex0, v_TexCoord + u_MapCenterCoord + u_MapGlobalCoord) * u_Color * u_MapZoom;
}
)";

// Compiles, but calls a function that no shader defines.
const char* const kUnlinkableShader = R"(
lowp vec4 missingPixel();
void main() { gl_FragColor = missingPixel(); }
)";

// A uniform that nobody sets is 0 after linking, so the factor is 0 + 1 and the draw keeps the
// painter's colour.
const char* const kItemShader = R"(
uniform lowp vec4 u_Color;
uniform highp float u_ItemId;
void main() { gl_FragColor = u_Color * (u_ItemId + 1.0); }
)";

class ShaderManagerTest : public ShaderGlTest
{
protected:
    void SetUp() override
    {
        ShaderGlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the manager makes any program.
        if(IsSkipped())
            return;
        g_shaders.init();
    }
    void TearDown() override
    {
        // This also runs after a skipped SetUp and after the test that has already called
        // terminate() itself, so terminate() has to bear a call without init() and a second call.
        g_shaders.terminate();
        ShaderGlTest::TearDown();
    }
};

TEST_F(ShaderManagerTest, InitMakesTheDefaultItemAndMapPrograms)
{
    const PainterShaderProgramPtr item = g_shaders.getDefaultItemShader();
    const PainterShaderProgramPtr map = g_shaders.getDefaultMapShader();
    ASSERT_TRUE(item && map);
    EXPECT_NE(item, map);
    EXPECT_EQ(g_shaders.getShader("Item"), item);
    EXPECT_EQ(g_shaders.getShader("Map"), map);
    EXPECT_EQ(g_shaders.getShader("Nothing"), nullptr);
    EXPECT_TRUE(item->isLinked());
    // Making the default programs must leave none of them bound.
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
    // The default code declares no u_ItemId: the index that held the transform now holds -1.
    EXPECT_EQ(item->getUniformLocation(ShaderManager::ITEM_ID_UNIFORM), -1);
    EXPECT_GE(map->getUniformLocation(PainterShaderProgram::TRANSFORM_MATRIX_UNIFORM), 0);

    // item and map still hold their programs here; what is checked is that the manager gives up
    // its own references and names.
    g_shaders.terminate();
    EXPECT_EQ(g_shaders.getDefaultItemShader(), nullptr);
    EXPECT_EQ(g_shaders.getShader("Item"), nullptr);
}

TEST_F(ShaderManagerTest, MapProgramFromAFragFileBindsTheMapUniforms)
{
    write("shaders/wave.frag", kWaveShader);
    // The path has no extension and still finds wave.frag; the second creation below gives the
    // full file name.
    const PainterShaderProgramPtr map = g_shaders.createMapShader("wave", "/shaders/wave");
    ASSERT_TRUE(map);
    EXPECT_EQ(g_shaders.getShader("wave"), map);
    for(int index : {ShaderManager::MAP_CENTER_COORD, ShaderManager::MAP_GLOBAL_COORD, ShaderManager::MAP_ZOOM})
        EXPECT_GE(map->getUniformLocation(index), 0) << index;

    // The same name again replaces the stored program.
    const PainterShaderProgramPtr again = g_shaders.createFragmentShader("wave", "/shaders/wave.frag");
    ASSERT_TRUE(again);
    EXPECT_NE(again, map);
    EXPECT_EQ(g_shaders.getShader("wave"), again);
}

TEST_F(ShaderManagerTest, CompileAndLinkErrorsAreLoggedAndLeaveAnUnusableProgram)
{
    write("shaders/broken.frag", "void main() { gl_FragColor = undefinedThing; }\n");
    write("shaders/unlinkable.frag", kUnlinkableShader);
    LogCapture log;

    EXPECT_EQ(g_shaders.createFragmentShader("broken", "/shaders/broken"), nullptr);
    // One failed compile logs two lines: the driver's text behind a fixed prefix, then the
    // manager's line with the name and file. The driver's wording varies, so only its prefix is
    // compared.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_THAT(log.lines()[log.lines().size() - 2], testing::StartsWith("ERROR: failed to compile shader: "));
    EXPECT_EQ(log.lines().back(),
              "ERROR: unable to load fragment shader 'broken' from source file '/shaders/broken.frag'");

    // This source compiles, so the failure comes from the link step and has its own message. The
    // variants made from code log the same kinds of error without a file path.
    EXPECT_EQ(g_shaders.createFragmentShader("unlinkable", "/shaders/unlinkable.frag"), nullptr);
    EXPECT_EQ(log.lines().back(), "ERROR: unable to link shader 'unlinkable' from file '/shaders/unlinkable.frag'");
    EXPECT_EQ(g_shaders.createFragmentShaderFromCode("unlinkableCode", kUnlinkableShader), nullptr);
    EXPECT_EQ(log.lines().back(), "ERROR: unable to link shader 'unlinkableCode'");
    EXPECT_EQ(g_shaders.createFragmentShaderFromCode("brokenCode", "void main() { x }"), nullptr);
    EXPECT_EQ(log.lines().back(), "ERROR: unable to load fragment shader 'brokenCode'");

    EXPECT_EQ(g_shaders.createFragmentShader("missing", "/shaders/none"), nullptr);
    EXPECT_EQ(log.lines().back(),
              "ERROR: unable to load fragment shader 'missing' from source file '/shaders/none.frag'");

    // What failed stays under its name; what did not link never binds.
    ASSERT_TRUE(g_shaders.getShader("broken"));
    const PainterShaderProgramPtr broken = g_shaders.getShader("unlinkable");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->bind());
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
}

TEST_F(ShaderManagerTest, ItemProgramsTakeTheItemUniformInPlaceOfTheTransform)
{
    write("shaders/item.frag", kItemShader);
    const PainterShaderProgramPtr item = g_shaders.createItemShader("glow", "/shaders/item");
    ASSERT_TRUE(item);
    const int location = item->getUniformLocation(ShaderManager::ITEM_ID_UNIFORM);
    ASSERT_GE(location, 0);

    // The painter's transform goes to u_ItemId's location: GL refuses a matrix for a float
    // (the one GL error these programs are known for) and the draw keeps the link's identity.
    m_painter2->clear(Color::black);
    // The painter is given a raw pointer, so item must stay alive until the shader is set back to
    // null at the end.
    m_painter2->setShaderProgram(item.get());
    m_painter2->setColor(Color::red);
    m_painter2->translate(100, 100);
    // Errors left from earlier calls are drained first, so that the next one read belongs to the
    // draw.
    while(glGetError() != GL_NO_ERROR) {}
    m_painter2->drawFilledRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    // glGetError clears the flag it returns; a clean second read shows that no other kind of error
    // was raised.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // With the translation applied the rectangle would cover 100 to 109. Red at 5 and black at 105
    // show that it was not.
    EXPECT_THAT(pixel(5, 5), NearRgb(rgba(Color::red), 1));
    EXPECT_THAT(pixel(105, 105), NearRgb(rgba(Color::black), 1));
    m_painter2->setShaderProgram(nullptr);
}

TEST_F(ShaderManagerTest, ScriptsCreateAndFindPrograms)
{
    // The Lua state has to exist before functions are registered in it.
    g_lua.init();
    registerGraphicsLuaFunctions();
    registerShaderManagerLuaFunctions();
    write("fx/a.png", solidPng(2, 2, Color::white));
    // Each pair is a Lua expression and the text expected for its value. Several statements are
    // wrapped in a function that is called at once, to make them one expression. The program
    // "code" made here is looked up again after the loop.
    const std::pair<std::string, std::string> cases[] = {
        {"type(g_shaders.getDefaultItemShader())", "userdata"},
        {"g_shaders.getShader('none')", "nil"},
        {"g_shaders.createShader('empty') == g_shaders.getShader('empty')", "true"},
        {"(function() local s = g_shaders.createFragmentShaderFromCode('code', [[" + solidFragmentSource() +
             "]]) s:addMultiTexture('/fx/a') return s == g_shaders.getShader('code') end)()",
         "true"},
        {"g_shaders.createMapShader('no', '/fx/none')", "nil"},
    };
    {
        LogCapture log;
        for(const auto& [expression, expected] : cases)
            EXPECT_EQ(test::evalLua(expression), expected) << expression;
    }
    // The texture was added by the script, so finding it here shows that Lua and C++ share one
    // program object.
    EXPECT_EQ(g_shaders.getShader("code")->getMultiTextures().size(), 1u);
    g_lua.closeLuaState();
}

} // namespace
