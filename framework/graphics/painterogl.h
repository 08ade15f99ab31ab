#pragma once

#include <array>
#include <vector>

#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/vertexcolorarray.h>

// What saveState records and restoreSavedState brings back.
struct PainterState
{
    Size resolution;
    Matrix3 transformMatrix;
    Matrix3 projectionMatrix;
    Matrix3 textureMatrix;
    Color color = Color::white;
    float opacity = 1.0f;
    Painter::CompositionMode compositionMode = Painter::CompositionNormal;
    Painter::BlendEquation blendEquation = Painter::BlendEquationAdd;
    Rect clipRect;
    Texture* texture = nullptr;
    PainterShaderProgram* shaderProgram = nullptr;
    bool alphaWriting = false;
};

// The state both OpenGL painters share, with a cache of what OpenGL already holds: every
// setter compares first and calls OpenGL only for a change. The cache is true only while the
// painter is current; bind pushes it all again. The rectangle, triangle and frame draws are
// written once here; each painter says what a solid-colour or a textured draw goes through
// and how its vertices reach OpenGL (drawCoords).
class PainterOGL : public Painter
{
public:
    static constexpr int kMaxSavedStates = 10;

    PainterOGL();

    void bind() override;
    void unbind() override {}

    void saveState() override;
    void saveAndResetState() override;
    void restoreSavedState() override;

    void clear(const Color& color) override;
    void clearRect(const Color& color, const Rect& rect) override;

    void drawFillCoords(CoordsBuffer& coordsBuffer) override;
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override;
    void drawFilledRect(const Rect& dest) override;
    void drawFilledTriangle(const Point& a, const Point& b, const Point& c) override;
    void drawBoundingRect(const Rect& dest, int innerLineWidth) override;

    using Painter::setTexture;
    void setTexture(Texture* texture) override;
    void setClipRect(const Rect& clipRect) override;
    void setAlphaWriting(bool enable) override;
    void setBlendEquation(BlendEquation equation) override;
    void setCompositionMode(CompositionMode compositionMode) override;

    void scale(float x, float y) override;
    void translate(float x, float y) override;
    void rotate(float angle) override;
    void rotate(float x, float y, float angle) override;

    void setResolution(const Size& resolution) override;

    void pushTransformMatrix() override;
    void popTransformMatrix() override;

    void refreshState() override;

    void setTransformMatrix(const Matrix3& matrix) override { m_transformMatrix = matrix; }
    void setProjectionMatrix(const Matrix3& matrix) override { m_projectionMatrix = matrix; }
    void setTextureMatrix(const Matrix3& matrix) override { m_textureMatrix = matrix; }

    const Matrix3& getTransformMatrix() const { return m_transformMatrix; }
    const Matrix3& getProjectionMatrix() const { return m_projectionMatrix; }
    const Matrix3& getTextureMatrix() const { return m_textureMatrix; }
    BlendEquation getBlendEquation() const { return m_blendEquation; }
    Texture* getTexture() const { return m_texture; }
    bool getAlphaWriting() const { return m_alphaWriting; }
    int getSavedStateCount() const { return m_oldStateIndex; }

    // Called as a texture is destroyed: the painter no longer holds it as current or saved
    // texture, and forgets its GL name as bound, so a later texture at the same address or
    // with the same name is bound again.
    void forgetTexture(const Texture* texture);

protected:
    // Called before a solid-colour or a textured draw, to choose what it goes through.
    virtual void prepareSolidDraw() = 0;
    virtual void prepareTexturedDraw() = 0;
    // How the textured-rectangle draws lay the source over the destination: once as a strip,
    // once upside down, or tiled.
    enum class TextureLayout { Quad, UpsideDownQuad, Tiles };
    void drawTextureLayout(const Rect& dest, const TexturePtr& texture, const Rect& src, TextureLayout layout);
    // The checks of the textured-rectangle draws: both rectangles valid and a GL name.
    static bool canDrawTexture(const Rect& dest, const TexturePtr& texture, const Rect& src);
    // The painter's colour, its alpha times the opacity, for the first count vertices: the
    // colour array both painters draw solid colours with.
    const float* vertexColors(uint32 count);

    void updateGlCompositionMode();
    void updateGlBlendEquation();
    void updateGlClipRect();
    void updateGlTexture();
    void updateGlAlphaWriting();
    void updateGlViewport();

    CoordsBuffer m_coordsBuffer;
    VertexColorArray m_vertexColors;
    std::vector<Matrix3> m_transformMatrixStack;
    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    Matrix3 m_textureMatrix;
    BlendEquation m_blendEquation = BlendEquationAdd;
    Texture* m_texture = nullptr;
    bool m_alphaWriting = false;
    std::array<PainterState, kMaxSavedStates> m_olderStates;
    int m_oldStateIndex = 0;
    uint32 m_boundTextureId = 0;
};
