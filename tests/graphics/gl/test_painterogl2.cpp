/*
 * Draws through the shader painter and checks what reaches GL: which program is bound, which
 * uniforms and attribute arrays change, and which pixels result. Call counts are usually taken
 * after a reset, once earlier draws or setup have paid their one-time costs, so that they cover
 * just the draws in question. Where a count can't show the resulting state, GL itself is queried.
 * Programs are handed to the painter as raw pointers, so tests that set their own take it away
 * again before their reference goes out of scope.
 */
#include "shadertest.h"

#include <gmock/gmock.h>

#include <framework/graphics/texture.h>
#include <tests/platform/logcapture.h>
#include <tests/support/manualclock.h>

namespace {

using PainterOGL2Draw = ShaderGlTest;

// Links a painter program from the two sources, which may be any pair, textured ones included. A
// failed link is reported with EXPECT because ASSERT can't be used in a function that returns a
// value; the program is returned either way.
PainterShaderProgramPtr solidProgram(const std::string& vertex, const std::string& fragment)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::Vertex, vertex);
    program->addShaderFromSourceCode(Shader::Fragment, fragment);
    EXPECT_TRUE(program->link());
    return program;
}

TEST_F(PainterOGL2Draw, UnchangedStateCostsNoUniformUploadAndNoBind)
{
    // This first draw binds the program and sends its state, so the counts after the reset show
    // only what a repeat costs.
    m_painter2->setColor(Color::red);
    m_painter2->drawFilledRect(Rect(0, 0, 10, 10));
    test::GlCallCounter::reset();

    m_painter2->drawFilledRect(Rect(20, 0, 10, 10));
    EXPECT_EQ(calls("glUseProgram"), 0);
    EXPECT_EQ(calls("glUniform4f"), 0);
    // The rectangle's new place travels in its vertices, so no matrix has to change.
    EXPECT_EQ(calls("glUniformMatrix3fv"), 0);
    EXPECT_EQ(calls("glDrawArrays"), 1);

    // A new colour changes only the contents of attribute 2's array, the solid program's
    // colour: no uniform, no constant value and no array turned on or off.
    m_painter2->setColor(Color::blue);
    m_painter2->drawFilledRect(Rect(40, 0, 10, 10));
    m_painter2->drawFilledRect(Rect(60, 0, 10, 10));
    EXPECT_EQ(calls("glVertexAttrib4f"), 0);
    EXPECT_EQ(calls("glEnableVertexAttribArray") + calls("glDisableVertexAttribArray"), 0);
    EXPECT_EQ(calls("glUniform4f"), 0);
    EXPECT_EQ(calls("glUseProgram"), 0);
    // (65, 5) lies in the last blue rectangle, and (5, 5) shows that the first one kept its red.
    EXPECT_THAT(pixel(65, 5), NearRgb(rgba(Color::blue), 1));
    EXPECT_THAT(pixel(5, 5), NearRgb(rgba(Color::red), 1));

    // Another program is bound once for a run of draws.
    const TexturePtr texture(new Texture(Size(8, 8)));
    test::GlCallCounter::reset();
    m_painter2->drawTexturedRect(Rect(0, 20, 8, 8), texture, Rect(0, 0, 8, 8));
    m_painter2->drawTexturedRect(Rect(10, 20, 8, 8), texture, Rect(0, 0, 8, 8));
    EXPECT_EQ(calls("glUseProgram"), 1);
    // The textured program gets its colour as a uniform; the second draw finds it unchanged and
    // sends nothing.
    EXPECT_EQ(calls("glUniform4f"), 1);
}

TEST_F(PainterOGL2Draw, FilledRectsOnTheWindowTakeEachNewColourAndOpacity)
{
    // llvmpipe's rectangle fast path serves the window's draws once a program has drawn and
    // flushed; it misread the colour when it came as a uniform.
    struct Case
    {
        Color color;
        float opacity;
        // What is left after blending over black, always with full alpha.
        Color expected;
    };
    // The last two cases reach half strength in different ways: white at opacity 0.5 gives 255 *
    // 0.5, about 128, and red with alpha 128 gives 255 * 128 / 255 = 128.
    const Case cases[] = {
        {Color::green, 1.0f, Color::green},
        {Color::red, 1.0f, Color::red},
        {Color(40, 80, 160, 255), 1.0f, Color(40, 80, 160, 255)},
        {Color::white, 0.5f, Color(128, 128, 128, 255)},
        {Color(255, 0, 0, 128), 1.0f, Color(128, 0, 0, 255)},
    };
    for(const Case& c : cases) {
        // An opaque black base makes the blended result predictable and hides the previous case's
        // colour.
        m_painter2->setColor(Color::black);
        m_painter2->setOpacity(1.0f);
        m_painter2->drawFilledRect(Rect(0, 0, 64, 64));
        // Completes the black draw first, so the coloured one comes after a flush, the situation
        // described above.
        glFinish();
        m_painter2->setColor(c.color);
        m_painter2->setOpacity(c.opacity);
        m_painter2->drawFilledRect(Rect(0, 0, 64, 64));
        EXPECT_THAT(pixel(32, 32), NearRgb(rgba(c.expected), 2)) << c.color.rgba() << " at " << c.opacity;
    }
    m_painter2->setOpacity(1.0f);
}

TEST_F(PainterOGL2Draw, TheSetProgramReplacesBothBuiltInPrograms)
{
    // This program samples no texture, yet it must also serve the textured draw below.
    const PainterShaderProgramPtr own = solidProgram(vertexSource(), solidFragmentSource());
    const TexturePtr texture(new Texture(Size(8, 8)));

    m_painter2->drawFilledRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), m_painter2->getDrawSolidColorProgram()->getProgramId());
    m_painter2->drawTexturedRect(Rect(0, 0, 4, 4), texture, Rect(0, 0, 8, 8));
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), m_painter2->getDrawTexturedProgram()->getProgramId());

    m_painter2->setShaderProgram(own.get());
    m_painter2->drawFilledRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), own->getProgramId());
    // The previous draw left this program bound, so without the release the next check would pass
    // even if the textured draw bound nothing.
    ShaderProgram::release();
    m_painter2->drawTexturedRect(Rect(0, 0, 4, 4), texture, Rect(0, 0, 8, 8));
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), own->getProgramId());
    m_painter2->setShaderProgram(nullptr);
}

TEST_F(PainterOGL2Draw, ABufferWithoutTextureCoordinatesDrawsWithAttributeOneOff)
{
    const TexturePtr texture(new Texture(Size(8, 8)));
    CoordsBuffer buffer;
    buffer.addRect(Rect(0, 0, 10, 10));
    test::GlCallCounter::reset();
    m_painter2->setColor(Color::green);
    m_painter2->drawTextureCoords(buffer, texture);
    // The buffer has positions only: attribute 1 is turned off once, one array is pointed to, and
    // no texture unit is selected.
    EXPECT_EQ(calls("glDisableVertexAttribArray"), 1);
    EXPECT_EQ(calls("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(calls("glVertexAttribPointer"), 1);
    EXPECT_EQ(calls("glActiveTexture"), 0);
    EXPECT_EQ(calls("glDrawArrays"), 1);
    // Asks GL for the actual state, since call counts don't say which attribute was meant.
    const auto attributeOneOn = [] {
        GLint enabled = 0;
        glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        return enabled == 1;
    };
    EXPECT_FALSE(attributeOneOn());
    // The next draw with texture coordinates turns it on again.
    m_painter2->drawTexturedRect(Rect(0, 0, 8, 8), texture, Rect(0, 0, 8, 8));
    EXPECT_TRUE(attributeOneOn());
}

TEST_F(PainterOGL2Draw, AtMostThreeMultiTexturesBoundToUnitsOneToThree)
{
    // The files carry the .png ending, while addMultiTexture() below is given the names without
    // it.
    for(const char* name : {"a", "b", "c", "d"})
        write(std::string("fx/") + name + ".png", solidPng(2, 2, Color::white));
    PainterShaderProgramPtr program = solidProgram(
        std::string(PainterShaderSources::vertexMainWithTexCoordsSource) + PainterShaderSources::vertexPositionSource,
        std::string(PainterShaderSources::fragmentMainSource) + PainterShaderSources::fragmentTextureSource);
    LogCapture log;
    for(const char* name : {"/fx/a", "/fx/b", "/fx/c"})
        program->addMultiTexture(name);
    EXPECT_TRUE(log.lines().empty());
    program->addMultiTexture("/fx/d");
    // ASSERT, because the loop at the end indexes this list up to 2.
    ASSERT_EQ(program->getMultiTextures().size(), 3u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: cannot add more multi textures to shader, the max is 3"});
    for(const TexturePtr& texture : program->getMultiTextures()) {
        EXPECT_TRUE(texture->isSmooth());
        EXPECT_TRUE(texture->isRepeat());
    }

    const TexturePtr texture(new Texture(Size(8, 8)));
    m_painter2->setShaderProgram(program.get());
    test::GlCallCounter::reset();
    m_painter2->drawTexturedRect(Rect(0, 0, 8, 8), texture, Rect(0, 0, 8, 8));
    // Units 1 to 3 account for three of the four selections.
    EXPECT_EQ(calls("glActiveTexture"), 4);
    for(int unit = 1; unit <= 3; ++unit) {
        // The binding query answers for the active unit, so each unit is selected first; unit 1
        // holds list entry 0.
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), program->getMultiTextures()[unit - 1]->getId()) << unit;
    }
    // Later binds go to whichever unit is active, so unit 0 is selected again.
    glActiveTexture(GL_TEXTURE0);
    m_painter2->setShaderProgram(nullptr);
}

TEST_F(PainterOGL2Draw, TimeCountsFromTheLink)
{
    // The clock has to be in place before the program links, because the link fixes the starting
    // time, here 10000 ms.
    ManualClock clock(10000);
    // u_Time must be used to stay active.
    const PainterShaderProgramPtr program = solidProgram(
        vertexSource(), std::string(PainterShaderSources::fragmentMainSource) +
                            "uniform lowp vec4 u_Color;\nuniform float u_Time;\n"
                            "lowp vec4 calculatePixel() { return u_Color * (u_Time > 0.0 ? 1.0 : 0.5); }\n");
    // GL reports -1 for a uniform the linked program doesn't use, and reading the value back below
    // needs a real location.
    ASSERT_GE(program->getUniformLocation(PainterShaderProgram::TIME_UNIFORM), 0);
    clock.setMillis(12500);
    m_painter2->setShaderProgram(program.get());
    m_painter2->drawFilledRect(Rect(0, 0, 4, 4));
    GLfloat time = 0;
    glGetUniformfv(program->getProgramId(), program->getUniformLocation(PainterShaderProgram::TIME_UNIFORM), &time);
    // 12500 - 10000 = 2500 ms, passed to the shader in seconds.
    EXPECT_FLOAT_EQ(time, 2.5f);

    // The same time again is no upload.
    test::GlCallCounter::reset();
    // The manual clock hasn't moved, so the time is still 2.5.
    m_painter2->drawFilledRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(calls("glUniform1f"), 0);
    m_painter2->setShaderProgram(nullptr);
}

// The shader painter holds textures as current and in its saved states like the other one:
// a texture released in between is restored as none, not read after it was freed.
TEST_F(PainterOGL2Draw, ATextureReleasedBetweenSaveAndRestoreIsForgotten)
{
    ASSERT_EQ(g_painter, m_painter2);
    TexturePtr texture(new Texture(Size(8, 8)));
    m_painter2->setTexture(texture);
    m_painter2->saveState();
    // Drops the test's only reference while the texture is both current and in the saved state, so
    // both places have to forget it.
    texture = nullptr;
    EXPECT_EQ(m_painter2->getTexture(), nullptr);
    m_painter2->restoreSavedState();
    EXPECT_EQ(m_painter2->getTexture(), nullptr);

    // A new texture may be given the freed one's address or GL name, so it must still be taken up
    // as a different one.
    const TexturePtr next(new Texture(Size(8, 8)));
    m_painter2->setColor(Color::white);
    m_painter2->drawTexturedRect(Rect(0, 0, 8, 8), next, Rect(0, 0, 8, 8));
    EXPECT_EQ(m_painter2->getTexture(), next.get());
}

TEST_F(PainterOGL2Draw, UnbindLeavesNoProgramAndNoAttributeArrays)
{
    m_painter2->setColor(Color::green);
    m_painter2->drawFilledRect(Rect(0, 0, 4, 4));
    // Switching engines is what unbinds the shader painter, and from here g_painter is the OpenGL
    // 1 one.
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL1));
    // Both start at values that would fail the checks, so a query that wrote nothing can't pass.
    GLint program = -1, enabled = 1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    // The OpenGL 1 painter then draws as before.
    g_painter->setColor(Color::red);
    // The green rectangle ended at x = 3, so red at (5, 5) can only come from this draw.
    g_painter->drawFilledRect(Rect(0, 0, 10, 10));
    EXPECT_THAT(pixel(5, 5), NearRgb(rgba(Color::red), 1));
}

} // namespace
