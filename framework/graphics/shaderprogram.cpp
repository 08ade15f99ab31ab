/*
 * Wraps a GL program from attaching shaders to setting uniforms. Adding or removing a shader
 * clears m_linked, and link() does its work only while that flag is clear. Callers name uniforms
 * by a fixed index, which m_uniformLocations turns into the location GL assigned. s_currentProgram
 * mirrors GL's current program across all instances, so program switches have to go through bind()
 * and release() or the mirror goes stale.
 */
#include <framework/graphics/shaderprogram.h>

#include <algorithm>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/graphics/graphics.h>
#include <framework/stdext/format.h>

uint32 ShaderProgram::s_currentProgram = 0;

ShaderProgram::ShaderProgram()
{
    // Zero is a valid GL location, so unset slots hold -1, which GL ignores.
    m_uniformLocations.fill(-1);
    m_programId = glCreateProgram();
    if(!m_programId)
        g_logger.fatal("Unable to create GL shader program");
}

ShaderProgram::~ShaderProgram()
{
    if(m_programId && g_graphics.isInitialized()) {
        // GL may hand a deleted name to a new program. If the mirror still held it, bind() would
        // take that new program for the current one and skip glUseProgram.
        if(s_currentProgram == m_programId)
            release();
        glDeleteProgram(m_programId);
    }
}

bool ShaderProgram::addShader(const ShaderPtr& shader)
{
    glAttachShader(m_programId, shader->getShaderId());
    m_linked = false;
    // Holding the pointer keeps the GL shader alive while it is attached, so it is there for a
    // later relink.
    m_shaders.push_back(shader);
    return true;
}

bool ShaderProgram::addShaderFromSourceCode(Shader::ShaderType type, const std::string& sourceCode)
{
    ShaderPtr shader(new Shader(type));
    if(!shader->compileSourceCode(sourceCode)) {
        g_logger.error(stdext::format("failed to compile shader: %s", shader->log()));
        return false;
    }
    return addShader(shader);
}

bool ShaderProgram::addShaderFromSourceFile(Shader::ShaderType type, const std::string& sourceFile)
{
    ShaderPtr shader(new Shader(type));
    if(!shader->compileSourceFile(sourceFile)) {
        // When the file could not be read, Shader has already logged the cause and the compiler
        // text here is empty.
        g_logger.error(stdext::format("failed to compile shader: %s", shader->log()));
        return false;
    }
    return addShader(shader);
}

void ShaderProgram::removeShader(const ShaderPtr& shader)
{
    const auto it = std::find(m_shaders.begin(), m_shaders.end(), shader);
    if(it == m_shaders.end())
        return;
    // The detach comes before the erase because removeAllShaders passes a reference to the
    // vector's own element, which the erase destroys.
    glDetachShader(m_programId, shader->getShaderId());
    m_shaders.erase(it);
    m_linked = false;
}

void ShaderProgram::removeAllShaders()
{
    while(!m_shaders.empty())
        removeShader(m_shaders.back());
}

bool ShaderProgram::link()
{
    // A failed link leaves the flag clear, so the next call tries again.
    if(m_linked)
        return true;
    glLinkProgram(m_programId);
    GLint status = GL_FALSE;
    glGetProgramiv(m_programId, GL_LINK_STATUS, &status);
    m_linked = status != GL_FALSE;
    if(!m_linked)
        g_logger.logWithCaller(Fw::LogWarning, log(), "virtual bool ShaderProgram::link()");
    return m_linked;
}

bool ShaderProgram::bind()
{
    if(s_currentProgram == m_programId)
        return true;
    if(!m_linked && !link())
        return false;
    glUseProgram(m_programId);
    s_currentProgram = m_programId;
    return true;
}

void ShaderProgram::release()
{
    if(s_currentProgram == 0)
        return;
    s_currentProgram = 0;
    glUseProgram(0);
}

std::string ShaderProgram::log() const
{
    GLint length = 0;
    glGetProgramiv(m_programId, GL_INFO_LOG_LENGTH, &length);
    // As the length includes the terminating zero, 1 means no text; written leaves that zero out,
    // so a length of 12 gives 11 characters.
    if(length <= 1)
        return {};
    std::string text(length, '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(m_programId, length, &written, text.data());
    text.resize(written);
    return text;
}

int ShaderProgram::getAttributeLocation(const char* name) const
{
    return glGetAttribLocation(m_programId, name);
}

void ShaderProgram::bindAttributeLocation(int location, const char* name)
{
    glBindAttribLocation(m_programId, location, name);
}

void ShaderProgram::bindUniformLocation(int location, const char* name)
{
    // The index must be from 0 to kMaxUniforms - 1, as the array access is unchecked. If GL
    // answers 3 for index 10, setUniformValue(10, v) reaches location 3. A relink may move
    // uniforms, and ShaderProgram::link does not refresh this table, so the lookup has to be
    // repeated after it.
    m_uniformLocations[location] = glGetUniformLocation(m_programId, name);
}

void ShaderProgram::setUniformValue(int location, int value)
{
    glUniform1i(m_uniformLocations[location], value);
}

void ShaderProgram::setUniformValue(int location, float value)
{
    glUniform1f(m_uniformLocations[location], value);
}

void ShaderProgram::setUniformValue(int location, float x, float y)
{
    glUniform2f(m_uniformLocations[location], x, y);
}

void ShaderProgram::setUniformValue(int location, float x, float y, float z, float w)
{
    glUniform4f(m_uniformLocations[location], x, y, z, w);
}

void ShaderProgram::setUniformValue(int location, const Matrix3& matrix)
{
    // GL_FALSE makes GL read the nine floats column by column, as they lie in memory.
    glUniformMatrix3fv(m_uniformLocations[location], 1, GL_FALSE, matrix.data());
}
