#pragma once

#include <framework/graphics/painterogl.h>
#include <framework/graphics/vertexcolorarray.h>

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
    void drawFillCoords(CoordsBuffer& coordsBuffer) override;
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override;
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawFilledRect(const Rect& dest) override;
    void drawFilledTriangle(const Point& a, const Point& b, const Point& c) override;
    void drawBoundingRect(const Rect& dest, int innerLineWidth) override;

    void setColor(const Color& color) override;
    void setOpacity(float opacity) override;
    bool supportsShaders() override { return false; }
    void refreshState() override;

    void setTransformMatrix(const Matrix3& matrix) override;
    void setProjectionMatrix(const Matrix3& matrix) override;
    void setTextureMatrix(const Matrix3& matrix) override;

private:
    // Shared checks of the textured-rectangle draws: both rectangles valid and a GL name.
    static bool canDrawTexture(const Rect& dest, const TexturePtr& texture, const Rect& src);
    void drawVertices(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured);
    void drawClientArrays(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured);

    // The colour array holds the painter's colour for at least count vertices.
    void prepareVertexColors(uint32 count);
    void updateGlColor();
    void updateGlTextureState();
    void loadGlMatrix(uint32 matrixMode, const Matrix3& matrix);

    uint32 m_matrixMode;
    bool m_textureEnabled = false;
    // The GL current colour's values per vertex; m_colorPointer is what GL was last given as
    // the colour array.
    VertexColorArray m_vertexColors;
    const float* m_colorPointer = nullptr;
};
