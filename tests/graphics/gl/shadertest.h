#pragma once

#include "resourcegltest.h"

#include <string>

#include <framework/graphics/painterogl2.h>
#include <framework/graphics/paintershadersources.h>

// A GL test with the OpenGL 2 painter current; skipped on drivers without OpenGL 2.0.
class ShaderGlTest : public ResourceGlTest
{
protected:
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        if(!g_painterOGL2)
            GTEST_SKIP() << "the driver has no OpenGL 2.0";
        ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2));
        m_painter2 = g_painterOGL2.get();
        test::GlCallCounter::reset();
    }

    // The painter's vertex stage and fragment stage texts.
    static std::string vertexSource()
    {
        return std::string(PainterShaderSources::vertexMainSource) + PainterShaderSources::vertexPositionSource;
    }
    static std::string solidFragmentSource()
    {
        return std::string(PainterShaderSources::fragmentMainSource) + PainterShaderSources::fragmentSolidColorSource;
    }

    PainterOGL2* m_painter2 = nullptr;
};
