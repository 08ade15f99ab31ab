#pragma once

#include <framework/graphics/declarations.h>
#include <framework/graphics/matrix3.h>
#include <framework/stdext/color.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

// The one drawing interface: colour, opacity, clipping, blending and transforms set on the
// current painter persist across draws; rectangles, triangles, textures and coordinate buffers
// are drawn in screen pixels, x to the right and y downwards from the target's top-left corner.
class Painter
{
public:
    enum CompositionMode : int {
        CompositionNormal = 0,
        CompositionMultiply = 1,
        CompositionAdd = 2,
        CompositionReplace = 3,
        CompositionDestBlending = 4,
        CompositionLight = 5,
        CompositionEraseAlpha = 6
    };
    enum BlendEquation : int { BlendEquationAdd = 0, BlendEquationMax = 1 };
    // The values of GL_TRIANGLES and GL_TRIANGLE_STRIP.
    enum DrawMode : int { Triangles = 4, TriangleStrip = 5 };

    virtual ~Painter() = default;

    virtual void bind() {}
    virtual void unbind() {}

    virtual void saveState() = 0;
    virtual void saveAndResetState() = 0;
    virtual void restoreSavedState() = 0;

    virtual void clear(const Color& color) = 0;
    // Clears only the rectangle; the clip rectangle is kept.
    virtual void clearRect(const Color& color, const Rect& rect) = 0;

    virtual void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode) = 0;
    virtual void drawFillCoords(CoordsBuffer& coordsBuffer) = 0;
    virtual void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) = 0;
    virtual void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    virtual void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    virtual void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) = 0;
    virtual void drawFilledRect(const Rect& dest) = 0;
    virtual void drawFilledTriangle(const Point& a, const Point& b, const Point& c) = 0;
    virtual void drawBoundingRect(const Rect& dest, int innerLineWidth) = 0;

    virtual void setTexture(Texture* texture) = 0;
    void setTexture(const TexturePtr& texture);
    virtual void setClipRect(const Rect& clipRect) = 0;
    virtual void setColor(const Color& color) { m_color = color; }
    virtual void setAlphaWriting(bool enable) = 0;
    virtual void setBlendEquation(BlendEquation equation) = 0;
    virtual void setShaderProgram(PainterShaderProgram* shaderProgram) { m_shaderProgram = shaderProgram; }

    virtual void scale(float x, float y) = 0;
    virtual void translate(float x, float y) = 0;
    // Radians; positive angles turn clockwise on the screen.
    virtual void rotate(float angle) = 0;
    // About the point (x, y).
    virtual void rotate(float x, float y, float angle) = 0;

    virtual void setOpacity(float opacity) { m_opacity = opacity; }
    virtual void setResolution(const Size& resolution) { m_resolution = resolution; }
    virtual void setCompositionMode(CompositionMode compositionMode) = 0;

    virtual void pushTransformMatrix() = 0;
    virtual void popTransformMatrix() = 0;

    virtual bool supportsShaders() = 0;
    // Pushes the whole current state to OpenGL again.
    virtual void refreshState() = 0;

    virtual void setTransformMatrix(const Matrix3& matrix) = 0;
    virtual void setProjectionMatrix(const Matrix3& matrix) = 0;
    virtual void setTextureMatrix(const Matrix3& matrix) = 0;

    // Colour white, opacity 1, normal composition, additive blending, no clipping, no shader
    // program, no texture, no alpha writing and the identity transform; the resolution, the
    // projection and the texture matrix are kept.
    void resetState();

    const Color& getColor() const { return m_color; }
    float getOpacity() const { return m_opacity; }
    const Rect& getClipRect() const { return m_clipRect; }
    const Size& getResolution() const { return m_resolution; }
    CompositionMode getCompositionMode() const { return m_compositionMode; }
    PainterShaderProgram* getShaderProgram() const { return m_shaderProgram; }

protected:
    PainterShaderProgram* m_shaderProgram = nullptr;
    CompositionMode m_compositionMode = CompositionNormal;
    Color m_color = Color::white;
    Size m_resolution;
    float m_opacity = 1.0f;
    Rect m_clipRect;
};

// The current painter; null before graphics is initialised and after it terminates.
extern Painter* g_painter;
