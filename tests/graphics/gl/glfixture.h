#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include <framework/core/eventdispatcher.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painterogl1.h>
#include <framework/platform/fake/fakenativeservices.h>
#include <framework/platform/win32window.h>
#include <tests/support/glcallcounter.h>
#include <tests/support/glcontext.h>

using Pixel = std::array<uint8, 4>;

// A current headless context of 800 x 600, the window's display faked at 1920 x 1080, graphics
// initialised with its defaults and the OpenGL 1 painter current (tests of the shader painter
// select it themselves), resized to the context, and the call counter reset.
class GlTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    GlTest() = default;
    // A context of another size, for tests of whole frames.
    GlTest(int width, int height) : m_context{width, height} {}

    void SetUp() override
    {
        ASSERT_TRUE(m_context.isValid()) << m_context.error();
        setDisplaySize(1920, 1080);
        g_graphics.featureSwitches() = Graphics::FeatureSwitches();
        g_graphics.setMaxTextureSize(-1);
        g_graphics.setPreferredPainterEngine(Graphics::PainterEngineOpenGL1);
        initGraphics();
    }
    void TearDown() override
    {
        if(g_graphics.isInitialized())
            g_graphics.terminate();
        g_graphics.featureSwitches() = Graphics::FeatureSwitches();
        g_graphics.setMaxTextureSize(-1);
        g_graphics.setPreferredPainterEngine(Graphics::PainterEngineAny);
    }

    static void setDisplaySize(int width, int height)
    {
        auto services = std::make_unique<FakeNativeServices>();
        services->setMonitors({{{0, 0, width, height}, {0, 0, width, height}}});
        g_window.setNativeServices(std::move(services));
    }
    // Again after a change of the switches or the driver's state; the painter starts afresh.
    void initGraphics()
    {
        if(g_graphics.isInitialized())
            g_graphics.terminate();
        g_graphics.init();
        test::GlCallCounter::hookEntryPoints();
        g_graphics.resize(Size(m_context.width(), m_context.height()));
        m_painter = g_painterOGL1.get();
        test::GlCallCounter::reset();
        // Hands the logger's lines of the start-up to whoever watched then, not to a later capture.
        g_dispatcher.poll();
    }

    Pixel pixel(int x, int y) const { return m_context.pixel(x, y); }
    static int calls(const std::string& function) { return test::GlCallCounter::count(function); }

    test::GlContext m_context{kWidth, kHeight};
    PainterOGL1* m_painter = nullptr;
};

// The profile that the driver-override CTest entries run under, empty for the real driver.
inline std::string glProfile()
{
    const char* profile = std::getenv("ZX_GL_PROFILE");
    return profile ? profile : "";
}

inline Pixel rgba(const Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}

MATCHER_P2(NearPixel, expected, tolerance, "")
{
    for(int i = 0; i < 4; ++i) {
        if(std::abs(int(arg[i]) - int(expected[i])) > tolerance)
            return false;
    }
    return true;
}

// Red, green and blue only: the destination's alpha is not written unless alpha writing is on.
MATCHER_P2(NearRgb, expected, tolerance, "")
{
    for(int i = 0; i < 3; ++i) {
        if(std::abs(int(arg[i]) - int(expected[i])) > tolerance)
            return false;
    }
    return true;
}
