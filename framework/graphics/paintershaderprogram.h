#pragma once

#include <string>
#include <vector>

#include <framework/graphics/shaderprogram.h>
#include <framework/stdext/color.h>
#include <framework/stdext/size.h>

// A program that knows the painter's uniforms and attributes. Each uniform keeps the value
// last uploaded, so an unchanged value costs no GL call; u_Time counts from the link. Up to
// three extra textures are bound to units 1 to 3 for multi-texturing.
class PainterShaderProgram : public ShaderProgram
{
public:
    enum Uniform {
        PROJECTION_MATRIX_UNIFORM = 0,
        TEXTURE_MATRIX_UNIFORM = 1,
        COLOR_UNIFORM = 2,
        OPACITY_UNIFORM = 3,
        TIME_UNIFORM = 4,
        TEX0_UNIFORM = 5,
        TEX1_UNIFORM = 6,
        TEX2_UNIFORM = 7,
        TEX3_UNIFORM = 8,
        RESOLUTION_UNIFORM = 9,
        TRANSFORM_MATRIX_UNIFORM = 10
    };
    enum Attribute { VERTEX_ATTR = 0, TEXCOORD_ATTR = 1, COLOR_ATTR = 2 };
    static constexpr int kMaxMultiTextures = 3;

    PainterShaderProgram();

    bool link() override;
    virtual void setupUniforms();

    void setTransformMatrix(const Matrix3& transformMatrix);
    void setProjectionMatrix(const Matrix3& projectionMatrix);
    void setTextureMatrix(const Matrix3& textureMatrix);
    void setColor(const Color& color);
    void setOpacity(float opacity);
    void setResolution(const Size& resolution);
    void updateTime();

    void addMultiTexture(const std::string& file);
    void bindMultiTextures();

    const std::vector<TexturePtr>& getMultiTextures() const { return m_multiTextures; }

private:
    void uploadMatrix(int uniform, Matrix3& cached, const Matrix3& matrix);

    float m_startTime;
    Color m_color = Color::white;
    float m_opacity = 1.0f;
    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    Matrix3 m_textureMatrix;
    Size m_resolution{-1, -1};
    float m_time = 0.0f;
    std::vector<TexturePtr> m_multiTextures;
};

using PainterShaderProgramPtr = stdext::shared_object_ptr<PainterShaderProgram>;
