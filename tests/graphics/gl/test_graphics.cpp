/*
 * Checks the graphics device object: which painter it selects, what it reads from the driver, how
 * it resizes and what is left after terminate(). The selection rule is tested first as a plain
 * function over a table, then on a live context where the fixture starts with the OpenGL 1
 * painter. Tests that change something init looks at, such as the display size or the bound
 * framebuffer, call initGraphics() again so that the answers are read anew. The DriverProfile
 * tests depend on the override that ZX_GL_PROFILE selects and skip where it doesn't fit.
 */
#include "glfixture.h"

#include <gmock/gmock.h>

#include <map>

#include <framework/graphics/framebuffer.h>
#include <framework/graphics/painterogl2.h>
#include <framework/graphics/shadermanager.h>
#include <framework/graphics/texture.h>
#include <tests/platform/logcapture.h>

namespace {

using Engine = Graphics::PainterEngine;

TEST(PainterEngineSelection, PicksByRequestAndAvailablePainters)
{
    struct Case
    {
        int requested;
        bool hasOpenGL1;
        bool hasOpenGL2;
        int selected;
    };
    // Columns are the request, OpenGL 1 present, OpenGL 2 present, and the expected engine. With
    // both present, request 0 gives 2, but the unknown request 5 gives 1. A request for a missing
    // painter gets the other one, as in {2, true, false, 1}, and with no painter at all the answer
    // is 0.
    const Case cases[] = {
        {1, true, true, 1},  {2, true, true, 2},  {0, true, true, 2},   {5, true, true, 1},
        {0, true, false, 1}, {1, true, false, 1}, {2, true, false, 1},  {5, true, false, 1},
        {1, false, true, 2}, {5, false, true, 2}, {0, false, false, 0},
    };
    for(const Case& c : cases) {
        EXPECT_EQ(Graphics::pickPainterEngine(Engine(c.requested), c.hasOpenGL1, c.hasOpenGL2), c.selected)
            << "requested " << c.requested << " with OpenGL 1 " << c.hasOpenGL1 << ", OpenGL 2 " << c.hasOpenGL2;
    }
}

TEST(GraphicsBeforeInit, HasNoEngineAndNoViewport)
{
    // A fresh local object, as g_graphics may already have been initialised by another test in the
    // process.
    Graphics graphics;
    EXPECT_EQ(graphics.getPainterEngine(), Graphics::PainterEngineAny);
    EXPECT_EQ(graphics.getViewportSize(), Size(-1, -1));
    EXPECT_FALSE(graphics.isInitialized());
    EXPECT_EQ(graphics.getMaxTextureSize(), -1);
}

using GraphicsDevice = GlTest;

TEST_F(GraphicsDevice, InitSelectsTheOpenGL1PainterAndReadsTheDevice)
{
    EXPECT_TRUE(g_graphics.isInitialized());
    EXPECT_EQ(g_painter, g_painterOGL1.get());
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::PainterEngineOpenGL1);
    EXPECT_GT(g_graphics.getMaxTextureSize(), 1024);
    EXPECT_EQ(g_graphics.getAlphaBits(), 8);
    EXPECT_EQ(g_graphics.getViewportSize(), Size(kWidth, kHeight));
    EXPECT_EQ(m_painter->getResolution(), Size(kWidth, kHeight));
    EXPECT_FALSE(g_graphics.getRenderer().empty());
    EXPECT_FALSE(g_graphics.getVendor().empty());
    // Compared with the driver's own string, so the stored version has to be taken over unchanged.
    EXPECT_EQ(g_graphics.getVersion(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    GLint viewport[4] = {};
    // Asked from the driver as well, because getViewportSize() alone would not show that the size
    // reached GL.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, testing::ElementsAre(0, 0, kWidth, kHeight));
}

TEST_F(GraphicsDevice, EngineAvailabilityAndRequests)
{
    // "Any" is a valid request but not a painter, so it is not available, although selecting it
    // succeeds further down.
    EXPECT_FALSE(g_graphics.isPainterEngineAvailable(Graphics::PainterEngineAny));
    EXPECT_TRUE(g_graphics.isPainterEngineAvailable(Graphics::PainterEngineOpenGL1));
    EXPECT_EQ(g_graphics.isPainterEngineAvailable(Graphics::PainterEngineOpenGL2), bool(GLEW_VERSION_2_0));

    // The current engine again: no unbind, no bind, so no GL call at all.
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL1));
    EXPECT_EQ(test::GlCallCounter::total(), 0) << test::GlCallCounter::summary();

    // An unknown engine picks the OpenGL 1 painter and reports the miss.
    EXPECT_FALSE(g_graphics.selectPainterEngine(Engine(5)));
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::PainterEngineOpenGL1);
    EXPECT_EQ(g_painter, g_painterOGL1.get());
    // Without OpenGL 2 an explicit request for it fails, while "any" is met by the OpenGL 1
    // painter. The rest of the test needs both painters.
    if(!GLEW_VERSION_2_0) {
        EXPECT_FALSE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2));
        EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineAny));
        EXPECT_EQ(g_painter, g_painterOGL1.get());
        return;
    }

    // Switching unbinds the old painter: the shader painter leaves no program current.
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineAny));
    EXPECT_EQ(g_painter, g_painterOGL2.get());
    // Drawing is what makes a program current; without it the zero after the switch would prove
    // nothing.
    g_painter->drawFilledRect(Rect(0, 0, 4, 4));
    EXPECT_NE(ShaderProgram::getCurrentProgram(), 0u);
    EXPECT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL1));
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
    // ShaderProgram keeps its own record of the current program, so the driver is asked too. The
    // start value -1 differs from the expected 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(GraphicsDevice, InitPrefersTheOpenGL2PainterWhereTheDriverHasOpenGL2)
{
    // The fixture asks for OpenGL 1; dropping that preference lets init choose by what the driver
    // has.
    g_graphics.setPreferredPainterEngine(Graphics::PainterEngineAny);
    initGraphics();
    if(GLEW_VERSION_2_0) {
        ASSERT_NE(g_painterOGL2, nullptr);
        EXPECT_EQ(g_painter, g_painterOGL2.get());
        EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::PainterEngineOpenGL2);
        EXPECT_TRUE(g_painter->supportsShaders());
        // The resize has to reach the painter that is current, here the shader painter.
        g_graphics.resize(Size(320, 200));
        EXPECT_EQ(g_painterOGL2->getResolution(), Size(320, 200));
    } else {
        EXPECT_EQ(g_painterOGL2, nullptr);
        EXPECT_EQ(g_painter, g_painterOGL1.get());
    }
}

TEST_F(GraphicsDevice, ResizeSetsViewportAndPainterResolution)
{
    g_graphics.resize(Size(320, 200));
    EXPECT_EQ(g_graphics.getViewportSize(), Size(320, 200));
    EXPECT_EQ(m_painter->getResolution(), Size(320, 200));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, testing::ElementsAre(0, 0, 320, 200));
}

TEST_F(GraphicsDevice, TerminateDropsThePaintersAndLaterTexturesMakeNoGlCalls)
{
    // Made while the device is up, so it owns a real GL name when the device goes away under it.
    TexturePtr texture(new Texture(Size(16, 16)));
    ASSERT_NE(texture->getId(), 0u);
    g_graphics.terminate();
    EXPECT_FALSE(g_graphics.isInitialized());
    EXPECT_EQ(g_painter, nullptr);
    EXPECT_EQ(g_painterOGL1, nullptr);
    EXPECT_EQ(g_painterOGL2, nullptr);

    // Counting starts after terminate(), so only the texture's destructor is measured.
    test::GlCallCounter::reset();
    texture = nullptr;
    EXPECT_EQ(calls("glDeleteTextures"), 0);

    // Nothing asks the driver for GL objects any more: a frame buffer made now has none.
    EXPECT_FALSE(g_graphics.canUseFBO());
    EXPECT_FALSE(g_graphics.canUseHardwareMipmaps());
    EXPECT_FALSE(g_graphics.canUseHardwareBuffers());
    EXPECT_FALSE(g_graphics.canUseShaders());
    const FrameBufferPtr buffer(new FrameBuffer);
    EXPECT_FALSE(buffer->isUsingFBO());
}

TEST_F(GraphicsDevice, BackbufferCacheNeedsAlphaAndAScreenSizedTexture)
{
    if(!GLEW_VERSION_1_4)
        GTEST_SKIP() << "the driver is older than OpenGL 1.4";
    EXPECT_TRUE(g_graphics.canCacheBackbuffer());

    // A display wider than the largest texture turns the cache off for the rest of the run.
    setDisplaySize(2048, 1080);
    // Lowering the limit to 2048 puts the boundary within reach: a display 2048 wide still fits
    // and 2049 is one pixel too many.
    g_graphics.setMaxTextureSize(2048);
    initGraphics();
    EXPECT_TRUE(g_graphics.canCacheBackbuffer());
    setDisplaySize(2049, 1080);
    initGraphics();
    EXPECT_FALSE(g_graphics.canCacheBackbuffer());
    // This size would fit again, yet the answer stays false. The fitting case therefore has to be
    // tested before the oversized one.
    setDisplaySize(1920, 1080);
    initGraphics();
    EXPECT_FALSE(g_graphics.canCacheBackbuffer());
}

TEST_F(GraphicsDevice, TargetWithoutAlphaNeverCachesTheBackbuffer)
{
    // A frame buffer without alpha bits current while graphics starts.
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // GL_RGB8 has no alpha channel, so a framebuffer with this as its only colour attachment
    // reports 0 alpha bits.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, 64, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The framebuffer has to stay bound during this call, since the alpha bits are read from the
    // current target.
    initGraphics();
    EXPECT_EQ(g_graphics.getAlphaBits(), 0);
    EXPECT_FALSE(g_graphics.canCacheBackbuffer());

    // Back to the window's target before the objects are deleted, so that the fixture's teardown
    // doesn't work on them.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(GraphicsDevice, InitLogsTheDevice)
{
    // Has to exist before initGraphics(), or the two device lines would be missed.
    LogCapture log;
    initGraphics();
    // Stops the test here if lines are missing, since the indexing below has no bounds check.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "GPU " + g_graphics.getRenderer());
    EXPECT_EQ(log.lines()[1], "OpenGL " + g_graphics.getVersion());
}

// The capability answers on the drivers that the override entries make (ZX_GL_PROFILE).
using DriverProfile = GlTest;

TEST_F(DriverProfile, CapabilitiesFollowTheDriver)
{
    const std::string profile = glProfile();
    if(profile.empty())
        GTEST_SKIP() << "runs under a driver override (ZX_GL_PROFILE)";

    struct Expected
    {
        // The table rows fill these fields by position, so a new field needs a value at the same
        // place in each row.
        bool blend14, fbo, hardwareMipmaps, npot, clampToEdge, scissorRefresh, cacheBackbuffer, opengl2, shaders;
    };
    // The rows show which answers go together. Both gl1x rows lose blend14 and the back-buffer
    // cache, nofbo loses hardware mipmaps along with the frame buffers, and novertexprogram keeps
    // OpenGL 2 but not shader support. The last case is why opengl2 and shaders are separate
    // fields.
    const std::map<std::string, Expected> profiles = {
        {"gl13", {false, true, true, true, true, false, false, false, false}},
        {"gl11", {false, true, true, true, false, true, false, false, false}},
        {"nofbo", {true, false, false, true, true, false, true, true, true}},
        {"extfbo", {true, true, true, true, true, false, true, true, true}},
        {"nonpot", {true, true, true, false, true, false, true, false, false}},
        {"noshaders", {true, true, true, true, true, false, true, false, false}},
        {"novertexprogram", {true, true, true, true, true, false, true, true, false}},
    };
    // An unknown profile name has to end the test here, because at() below would throw.
    ASSERT_TRUE(profiles.count(profile)) << profile;
    const Expected& e = profiles.at(profile);
    EXPECT_EQ(g_graphics.canUseBlendFuncSeparate(), e.blend14);
    EXPECT_EQ(g_graphics.canUseBlendEquation(), e.blend14);
    EXPECT_EQ(g_graphics.canUseFBO(), e.fbo);
    EXPECT_EQ(g_graphics.canUseHardwareMipmaps(), e.hardwareMipmaps);
    EXPECT_EQ(g_graphics.canUseNonPowerOfTwoTextures(), e.npot);
    EXPECT_EQ(g_graphics.canUseClampToEdge(), e.clampToEdge);
    EXPECT_EQ(g_graphics.needsScissorRefresh(), e.scissorRefresh);
    EXPECT_EQ(g_graphics.canCacheBackbuffer(), e.cacheBackbuffer);
    EXPECT_TRUE(g_graphics.canUseDrawArrays());
    EXPECT_FALSE(g_graphics.canUseHardwareBuffers());
    EXPECT_EQ(g_graphics.canUseShaders(), e.shaders);

    // The shader painter only where the driver reports OpenGL 2.0 (which needs textures of any size).
    EXPECT_EQ(g_graphics.isPainterEngineAvailable(Graphics::PainterEngineOpenGL2), e.opengl2);
    // Where OpenGL 2 is missing, the request returns false and the OpenGL 1 painter stays in use.
    EXPECT_EQ(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2), e.opengl2);
    EXPECT_EQ(g_graphics.getPainterEngine(),
              e.opengl2 ? Graphics::PainterEngineOpenGL2 : Graphics::PainterEngineOpenGL1);
}

// Drivers with the shader extensions but below OpenGL 2.0 (the version overrides) have no entry
// points for programs, so they count as drivers without shader support.
TEST_F(DriverProfile, TheShaderRegistryStartsEmptyWithoutShaderSupport)
{
    LogCapture log;
    g_shaders.init();
    // One answer decides all the checks below: with shader support each pointer is set, without it
    // each is null and nothing is registered under the requested name.
    const bool shaders = g_graphics.canUseShaders();
    EXPECT_EQ(g_shaders.getDefaultItemShader() != nullptr, shaders);
    EXPECT_EQ(g_shaders.getDefaultMapShader() != nullptr, shaders);
    EXPECT_EQ(g_shaders.createShader("glow") != nullptr, shaders);
    if(!shaders) {
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(), "ERROR: unable to create shader 'glow', shaders are not supported");
        EXPECT_EQ(g_shaders.getShader("glow"), nullptr);
    }
    g_shaders.terminate();
}

TEST_F(DriverProfile, ExtensionFramebufferEntryPointsReplaceTheCoreOnes)
{
    if(glProfile() != "extfbo")
        GTEST_SKIP() << "runs without GL_ARB_framebuffer_object (ZX_GL_PROFILE=extfbo)";
    // A full restart, so that the entry points are chosen again within this test.
    g_graphics.terminate();
    g_graphics.init();
    // These names are GLEW function-pointer variables, so equality shows that callers of the core
    // names now reach the EXT functions.
    EXPECT_EQ(glGenFramebuffers, glGenFramebuffersEXT);
    EXPECT_EQ(glBindFramebuffer, glBindFramebufferEXT);
    EXPECT_EQ(glCheckFramebufferStatus, glCheckFramebufferStatusEXT);
    EXPECT_EQ(glGenerateMipmap, glGenerateMipmapEXT);
}

} // namespace
