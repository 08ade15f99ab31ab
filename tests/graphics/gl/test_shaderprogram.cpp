/*
 * Tests ShaderProgram directly, counting GL calls to show when it links and binds and capturing
 * the log to show how it fails. solidProgram() supplies an unlinked program, and the first bind()
 * or link() does the linking. The counter is reset after the preparation in each test, so the
 * expected numbers cover only the calls that follow. The current program is state shared between
 * tests, which is why some of them release it explicitly.
 */
#include "shadertest.h"

#include <gmock/gmock.h>

#include <framework/graphics/shaderprogram.h>
#include <tests/platform/logcapture.h>

namespace {

using ShaderProgramTest = ShaderGlTest;

// The two sources are compiled and attached but not linked. EXPECT is used because ASSERT cannot
// return from a function that has a result.
ShaderProgramPtr solidProgram(const std::string& vertex, const std::string& fragment)
{
    ShaderProgramPtr program(new ShaderProgram);
    EXPECT_TRUE(program->addShaderFromSourceCode(Shader::Vertex, vertex));
    EXPECT_TRUE(program->addShaderFromSourceCode(Shader::Fragment, fragment));
    return program;
}

TEST_F(ShaderProgramTest, BindsOnceLinksOnceAndReleasesOnlyWhatIsCurrent)
{
    const ShaderProgramPtr program = solidProgram(vertexSource(), solidFragmentSource());
    // Releasing before the counter is reset means that no earlier program is current and that this
    // call is not counted.
    ShaderProgram::release();
    test::GlCallCounter::reset();

    EXPECT_TRUE(program->bind());
    EXPECT_TRUE(program->bind());
    EXPECT_EQ(calls("glLinkProgram"), 1);
    EXPECT_EQ(calls("glUseProgram"), 1);
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), program->getProgramId());

    ShaderProgram::release();
    ShaderProgram::release();
    // The count runs on from the bind: one call for binding and one for the first release. The
    // second release finds nothing current and adds none.
    EXPECT_EQ(calls("glUseProgram"), 2);
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
}

TEST_F(ShaderProgramTest, AddingOrRemovingAShaderMakesTheNextBindLinkAgain)
{
    const ShaderProgramPtr program = solidProgram(vertexSource(), solidFragmentSource());
    ASSERT_TRUE(program->link());
    ShaderPtr extra(new Shader(Shader::Fragment));
    // The extra shader has no main(), so it can be linked beside the fragment shader that has one.
    ASSERT_TRUE(extra->compileSourceCode("lowp float unused() { return 1.0; }\n"));
    test::GlCallCounter::reset();

    program->addShader(extra);
    EXPECT_FALSE(program->isLinked());
    EXPECT_TRUE(program->bind());
    EXPECT_EQ(calls("glLinkProgram"), 1);
    ShaderProgram::release();

    program->removeShader(extra);
    EXPECT_FALSE(program->isLinked());
    // Removing a shader that is no longer attached changes nothing: the two original shaders
    // remain.
    program->removeShader(extra);
    EXPECT_EQ(program->getShaders().size(), 2u);
    EXPECT_TRUE(program->bind());
    EXPECT_EQ(calls("glLinkProgram"), 2);
}

TEST_F(ShaderProgramTest, UniformsTheShadersDoNotDeclareAreMinusOneAndIgnored)
{
    const ShaderProgramPtr program = solidProgram(vertexSource(), solidFragmentSource());
    ASSERT_TRUE(program->bind());
    // Uniform locations exist only in a linked program, so bind() comes first.
    program->bindUniformLocation(20, "u_Color");
    program->bindUniformLocation(21, "u_Nothing");
    EXPECT_GE(program->getUniformLocation(20), 0);
    EXPECT_EQ(program->getUniformLocation(21), -1);
    // Index 29 was never given a name, and it reads as -1 just like a name that the shaders lack.
    EXPECT_EQ(program->getUniformLocation(29), -1);
    while(glGetError() != GL_NO_ERROR) {}
    program->setUniformValue(21, 1.0f, 2.0f, 3.0f, 4.0f);
    program->setUniformValue(21, Matrix3());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderProgramTest, CompileAndLinkErrorsLogTheDriversText)
{
    LogCapture log;
    ShaderProgramPtr program(new ShaderProgram);
    EXPECT_FALSE(program->addShaderFromSourceCode(Shader::Fragment, "void main() { gl_FragColor = nonsense; }\n"));
    // A shader that fails to compile is not attached, so the program can still take others.
    EXPECT_TRUE(program->getShaders().empty());
    ASSERT_FALSE(log.lines().empty());
    const std::string compileLine = log.lines().back();
    EXPECT_THAT(compileLine, testing::StartsWith("ERROR: failed to compile shader: "));
    // The line must be longer than its prefix, which shows that the driver's text follows without
    // relying on its wording.
    EXPECT_GT(compileLine.size(), std::string("ERROR: failed to compile shader: ").size());

    // Compiles, but the function it calls is defined nowhere.
    ASSERT_TRUE(program->addShaderFromSourceCode(Shader::Vertex,
                                                 "highp vec4 missing();\nvoid main() { gl_Position = missing(); }\n"));
    EXPECT_FALSE(program->bind());
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);
    EXPECT_THAT(log.lines().back(), testing::HasSubstr("ShaderProgram::link"));
    EXPECT_FALSE(program->log().empty());

    // Each later bind tries again.
    test::GlCallCounter::reset();
    EXPECT_FALSE(program->bind());
    EXPECT_EQ(calls("glLinkProgram"), 1);
}

TEST_F(ShaderProgramTest, ShaderFileThatCannotBeReadIsRefused)
{
    LogCapture log;
    ShaderPtr shader(new Shader(Shader::Fragment));
    EXPECT_FALSE(shader->compileSourceFile("/shaders/none.frag"));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_THAT(log.lines().back(),
                testing::StartsWith("ERROR: unable to load shader source form file '/shaders/none.frag': "));

    write("shaders/ok.frag", solidFragmentSource());
    // The same Shader object compiles after its earlier failure, so a failed load does not spoil
    // it.
    EXPECT_TRUE(shader->compileSourceFile("/shaders/ok.frag"));
    EXPECT_EQ(shader->log().find("error"), std::string::npos);
}

} // namespace
