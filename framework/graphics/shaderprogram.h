#pragma once

#include <array>
#include <string>
#include <vector>

#include <framework/graphics/declarations.h>
#include <framework/graphics/matrix3.h>
#include <framework/graphics/shader.h>
#include <framework/lua/luaobject.h>

using ShaderPtr = stdext::shared_object_ptr<Shader>;

// A GL program linking attached shaders, with a table of uniform locations by index (what
// each index means belongs to the derived programs). Which program is current is tracked for
// the whole process, so binding the current one again costs no GL call.
class ShaderProgram : public LuaObject
{
public:
    static constexpr int kMaxUniforms = 30;

    ShaderProgram();
    ~ShaderProgram() override;

    bool addShader(const ShaderPtr& shader);
    bool addShaderFromSourceCode(Shader::ShaderType type, const std::string& sourceCode);
    bool addShaderFromSourceFile(Shader::ShaderType type, const std::string& sourceFile);
    void removeShader(const ShaderPtr& shader);
    void removeAllShaders();
    // Links unless already linked with the current shaders.
    virtual bool link();
    // Makes the program current, linking it first when needed; false when it does not link.
    bool bind();
    // No program current.
    static void release();
    std::string log() const;

    int getAttributeLocation(const char* name) const;
    // Takes effect at the next link.
    void bindAttributeLocation(int location, const char* name);
    // Needs the program linked; -1 for names the shaders do not use.
    void bindUniformLocation(int location, const char* name);

    // The program must be current. A location of -1 is ignored by GL.
    void setUniformValue(int location, int value);
    void setUniformValue(int location, float value);
    void setUniformValue(int location, float x, float y);
    void setUniformValue(int location, float x, float y, float z, float w);
    void setUniformValue(int location, const Matrix3& matrix);

    int getUniformLocation(int location) const { return m_uniformLocations[location]; }
    bool isLinked() const { return m_linked; }
    uint32 getProgramId() const { return m_programId; }
    const std::vector<ShaderPtr>& getShaders() const { return m_shaders; }
    static uint32 getCurrentProgram() { return s_currentProgram; }

private:
    bool m_linked = false;
    uint32 m_programId = 0;
    std::vector<ShaderPtr> m_shaders;
    std::array<int, kMaxUniforms> m_uniformLocations;

    static uint32 s_currentProgram;
};

using ShaderProgramPtr = stdext::shared_object_ptr<ShaderProgram>;
