#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include <tests/support/glcontext.h>

namespace {

// The driver fault that the shader painter's solid-colour program is written around, shown with
// GL alone: llvmpipe fills a rectangle of two triangles into an 8-bit BGRA buffer through a fast
// path that reads a vec4 uniform multiplied by a float uniform from the wrong place. The same
// colour as the constant value of a vertex attribute, as the painter gives it, is read right.
class RectangleFastPath : public testing::Test
{
protected:
    static constexpr int kSize = 64;
    static constexpr GLuint kColorAttribute = 2;

    struct Form
    {
        const char* vertex;
        const char* fragment;
        bool colorAsAttribute;
    };

    static constexpr Form kUniformColor = {"attribute vec2 a_Vertex;\n"
                                           "void main() { gl_Position = vec4(a_Vertex / 32.0 - 1.0, 0.0, 1.0); }\n",
                                           "uniform float u_Opacity;\n"
                                           "uniform vec4 u_Color;\n"
                                           "void main() { gl_FragColor = u_Color; gl_FragColor.a *= u_Opacity; }\n",
                                           false};
    static constexpr Form kAttributeColor = {
        "attribute vec2 a_Vertex;\n"
        "attribute vec4 a_Color;\n"
        "varying vec4 v_Color;\n"
        "void main() { gl_Position = vec4(a_Vertex / 32.0 - 1.0, 0.0, 1.0); v_Color = a_Color; }\n",
        "uniform float u_Opacity;\n"
        "varying vec4 v_Color;\n"
        "void main() { gl_FragColor = v_Color; gl_FragColor.a *= u_Opacity; }\n",
        true};

    void SetUp() override
    {
        ASSERT_TRUE(m_context.isValid()) << m_context.error();
        // Headless, GLEW finds no window-system display but loads the GL entry points.
        glewInit();
        if(!GLEW_VERSION_2_0)
            GTEST_SKIP() << "the driver has no OpenGL 2.0";
    }
    void TearDown() override
    {
        glUseProgram(0);
        if(m_program)
            glDeleteProgram(m_program);
    }

    void attach(GLenum type, const char* source)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(m_program, shader);
        glDeleteShader(shader);
    }

    void use(const Form& form)
    {
        if(m_program)
            glDeleteProgram(m_program);
        m_program = glCreateProgram();
        attach(GL_VERTEX_SHADER, form.vertex);
        attach(GL_FRAGMENT_SHADER, form.fragment);
        glBindAttribLocation(m_program, 0, "a_Vertex");
        glBindAttribLocation(m_program, kColorAttribute, "a_Color");
        glLinkProgram(m_program);
        GLint linked = GL_FALSE;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glUseProgram(m_program);
        glUniform1f(glGetUniformLocation(m_program, "u_Opacity"), 1.0f);
        m_form = &form;
    }

    void setColor(float r, float g, float b)
    {
        if(m_form->colorAsAttribute)
            glVertexAttrib4f(kColorAttribute, r, g, b, 1);
        else
            glUniform4f(glGetUniformLocation(m_program, "u_Color"), r, g, b, 1);
    }

    // Fills the target green and then red, each as one rectangle; true when it ends up red. The
    // driver sends the first draws of a new program the general way, so red comes after a flush.
    bool drawsRed()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const float rect[12] = {0, 0, kSize, 0, 0, kSize, 0, kSize, kSize, 0, kSize, kSize};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, rect);
        setColor(0, 1, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
        setColor(1, 0, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisableVertexAttribArray(0);
        const auto pixel = m_context.pixel(kSize / 2, kSize / 2);
        return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
    }

    test::GlContext m_context{kSize, kSize};
    GLuint m_program = 0;
    const Form* m_form = nullptr;
};

TEST_F(RectangleFastPath, OnlyLlvmpipeMisreadsTheUniformColourAndTheAttributeColourIsReadRight)
{
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    use(kUniformColor);
    // When this fails on llvmpipe, the driver has been mended and the painter may take its
    // colour from u_Color again.
    EXPECT_EQ(drawsRed(), renderer.find("llvmpipe") == std::string::npos) << renderer;
    use(kAttributeColor);
    EXPECT_TRUE(drawsRed()) << renderer;
}

} // namespace
