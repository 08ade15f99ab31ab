#pragma once

#include <string>

#include <framework/graphics/declarations.h>
#include <framework/stdext/types.h>

// One compiled GLSL shader object. Sources may use the GLSL ES precision words; the prelude
// that compileSourceCode puts in front defines them away on desktop GL.
class Shader : public stdext::shared_object
{
public:
    enum ShaderType { Vertex = 0, Fragment = 1 };

    explicit Shader(ShaderType type);
    ~Shader() override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool compileSourceCode(const std::string& sourceCode);
    // Reads the file through the resource manager; false (logged) when it cannot be read.
    bool compileSourceFile(const std::string& sourceFile);
    // The compiler's messages, empty when it left none.
    std::string log() const;

    uint32 getShaderId() const { return m_shaderId; }
    ShaderType getShaderType() const { return m_shaderType; }

private:
    uint32 m_shaderId = 0;
    ShaderType m_shaderType;
};
