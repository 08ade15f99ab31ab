#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <string>

#include <framework/graphics/graphics.h>
#include <tests/support/glcontext.h>

namespace {

// The driver fault that the shader painter works around on llvmpipe, shown with GL alone: a
// rectangle of two triangles, drawn through a program whose vec4 uniform follows a float, takes
// the driver's rectangle fast path, which reads the vec4 from the wrong place. Polygon stipple
// takes the draw to the general rasterizer.
class RectangleFastPath : public testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        ASSERT_TRUE(m_context.isValid()) << m_context.error();
        // Headless, GLEW finds no window-system display but loads the GL entry points.
        glewInit();
        if(!GLEW_VERSION_2_0)
            GTEST_SKIP() << "the driver has no OpenGL 2.0";
        m_program = glCreateProgram();
        attach(GL_VERTEX_SHADER, "attribute vec2 a_Vertex;\n"
                                 "void main() { gl_Position = vec4(a_Vertex / 32.0 - 1.0, 0.0, 1.0); }\n");
        attach(GL_FRAGMENT_SHADER, "uniform float u_Opacity;\n"
                                   "uniform vec4 u_Color;\n"
                                   "void main() { gl_FragColor = u_Color; gl_FragColor.a *= u_Opacity; }\n");
        glBindAttribLocation(m_program, 0, "a_Vertex");
        glLinkProgram(m_program);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glUseProgram(m_program);
        glUniform1f(glGetUniformLocation(m_program, "u_Opacity"), 1.0f);
        std::array<GLubyte, 128> everyPixel;
        everyPixel.fill(0xFF);
        glPolygonStipple(everyPixel.data());
    }
    void TearDown() override
    {
        if(m_program) {
            glUseProgram(0);
            glDeleteProgram(m_program);
        }
    }

    void attach(GLenum type, const char* source)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(m_program, shader);
        glDeleteShader(shader);
    }

    // Fills the target green and then red, each as one rectangle; true when it ends up red. The
    // driver sends the first draws of a new program the general way, so red comes after a flush.
    bool drawsRed(bool stipple)
    {
        if(stipple)
            glEnable(GL_POLYGON_STIPPLE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const float rect[12] = {0, 0, kSize, 0, 0, kSize, 0, kSize, kSize, 0, kSize, kSize};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, rect);
        const GLint color = glGetUniformLocation(m_program, "u_Color");
        glUniform4f(color, 0, 1, 0, 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
        glUniform4f(color, 1, 0, 0, 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisableVertexAttribArray(0);
        glDisable(GL_POLYGON_STIPPLE);
        const auto pixel = m_context.pixel(kSize / 2, kSize / 2);
        return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
    }

    test::GlContext m_context{kSize, kSize};
    GLuint m_program = 0;
};

TEST_F(RectangleFastPath, StippleDrawsTheUniformColourAndTheFaultBelongsToTheDriverNamed)
{
    const bool rightWithoutStipple = drawsRed(false);
    EXPECT_TRUE(drawsRed(true));
    // The graphics device names exactly the drivers that draw the rectangle wrong.
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(Graphics::rendererMisreadsRectangleUniforms(renderer), !rightWithoutStipple) << renderer;
}

} // namespace
