/*
 * Turns GLSL text into a GL shader object that a program can attach. Text from a file and text
 * passed in directly take the same path through compileSourceCode. The compiler's messages stay
 * with the GL object until log() fetches them.
 */
#include <framework/graphics/shader.h>

#include <exception>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/graphics.h>
#include <framework/stdext/format.h>

namespace {

const char* const kPrecisionPrelude = "#define lowp\n#define mediump\n#define highp\n";

} // namespace

Shader::Shader(ShaderType type) : m_shaderType(type)
{
    m_shaderId = glCreateShader(type == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if(!m_shaderId)
        g_logger.fatal("Unable to create GL shader");
}

Shader::~Shader()
{
    // Deleting needs a live GL context, so a shader that outlives the graphics makes no GL call.
    if(m_shaderId && g_graphics.isInitialized())
        glDeleteShader(m_shaderId);
}

bool Shader::compileSourceCode(const std::string& sourceCode)
{
    const std::string source = kPrecisionPrelude + sourceCode;
    const char* text = source.c_str();
    glShaderSource(m_shaderId, 1, &text, nullptr);
    glCompileShader(m_shaderId);
    GLint status = GL_FALSE;
    glGetShaderiv(m_shaderId, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

bool Shader::compileSourceFile(const std::string& sourceFile)
{
    std::string source;
    try {
        source = g_resources.readFileContents(sourceFile);
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("unable to load shader source form file '%s': %s", sourceFile, e.what()));
        return false;
    }
    return compileSourceCode(source);
}

std::string Shader::log() const
{
    GLint length = 0;
    glGetShaderiv(m_shaderId, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating zero, so 1 still means an empty log.
    if(length <= 1)
        return {};
    std::string text(length, '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(m_shaderId, length, &written, text.data());
    text.resize(written);
    return text;
}
