#pragma once

#include <framework/graphics/painterogl.h>

// The fixed-function painter: the colour lives in the GL current colour, the matrices in the
// GL matrix stacks, texturing in the GL_TEXTURE_2D enable; vertices go through client arrays
// or, without them, glBegin/glEnd. Client arrays take the colour from a colour array as well:
// a driver may turn the current colour into a program constant, and then a colour change
// between draws (filled rectangles of alternating colours) costs several times the draws.
class PainterOGL1 : public PainterOGL
{
public:
    PainterOGL1();

    void bind() override;
    void unbind() override;

    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode) override;
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;

    void setColor(const Color& color) override;
    void setOpacity(float opacity) override;
    bool supportsShaders() override { return false; }
    void refreshState() override;

    void setTransformMatrix(const Matrix3& matrix) override;
    void setProjectionMatrix(const Matrix3& matrix) override;
    void setTextureMatrix(const Matrix3& matrix) override;

protected:
    // Solid colours draw without a current texture; textures need nothing more.
    void prepareSolidDraw() override { setTexture(static_cast<Texture*>(nullptr)); }
    void prepareTexturedDraw() override {}

private:
    void drawVertices(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured);
    void drawClientArrays(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured);

    // Points GL's colour array at the painter's colour for count vertices.
    void prepareVertexColors(uint32 count);
    void updateGlColor();
    void updateGlTextureState();
    void loadGlMatrix(uint32 matrixMode, const Matrix3& matrix);

    uint32 m_matrixMode;
    bool m_textureEnabled = false;
    // What GL was last given as the colour array.
    const float* m_colorPointer = nullptr;
};
