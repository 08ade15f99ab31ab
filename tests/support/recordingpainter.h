/*
 * Stands in for the GL painter and turns drawing calls into text lines that tests can compare.
 * Constructing it makes it g_painter; widgets then draw as usual, the overrides append to m_calls
 * through note, and take hands the lines over and starts afresh. Plain textured rectangles are
 * also kept as data in m_textured, which is emptied separately. Some state setters update state or
 * do nothing without leaving a line.
 */
#pragma once

#include <string>
#include <vector>

#include <framework/graphics/painter.h>
#include <framework/stdext/cast.h>

// A painter without GL that writes down the calls a drawing makes: clipping, opacity,
// transforms, colours and the drawn shapes, one readable line each. Tests that draw widgets
// install it as g_painter for their lifetime.
class RecordingPainter : public Painter
{
public:
    // The earlier painter is saved before this one takes its place. Nested instances must end in
    // reverse order, or g_painter would be left pointing at a destroyed one.
    RecordingPainter() : m_previous(g_painter) { g_painter = this; }
    ~RecordingPainter() override { g_painter = m_previous; }
    // A copy would never have installed itself, yet its destructor would still change g_painter.
    RecordingPainter(const RecordingPainter&) = delete;
    RecordingPainter& operator=(const RecordingPainter&) = delete;

    // Lets a test add its own lines in drawing order (a widget's drawSelf, for example).
    void note(const std::string& line) { m_calls.push_back(line); }
    // The calls so far, and clears them.
    std::vector<std::string> take() { return std::exchange(m_calls, {}); }
    // Pushes minus pops so far: 0 after balanced drawing, above 0 when a pop is missing, below 0
    // when there was one too many.
    int transformDepth() const { return m_transformDepth; }

    // Every textured rectangle drawn so far, with its texture and source.
    struct Textured
    {
        Rect dest;
        // A bare pointer that does not keep the texture alive; compare it freely, but follow it
        // only while something else owns the texture.
        const Texture* texture;
        Rect src;
    };
    // Unaffected by take, so the rectangles build up until clearTextured. The reference shows
    // later drawing too, and drawing may invalidate references to its elements.
    const std::vector<Textured>& textured() const { return m_textured; }
    void clearTextured() { m_textured.clear(); }

    // Saving and restoring are only written down: the clip rectangle and composition mode held
    // here stay as last set.
    void saveState() override { note("saveState"); }
    void saveAndResetState() override { note("saveAndResetState"); }
    void restoreSavedState() override { note("restoreSavedState"); }
    void clear(const Color& color) override { note("clear"); }
    void clearRect(const Color& color, const Rect& rect) override { note("clearRect " + rectText(rect)); }
    void drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode) override { note("drawCoords"); }
    void drawFillCoords(CoordsBuffer& coordsBuffer) override { note("drawFillCoords"); }
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override
    {
        note("drawTextureCoords");
    }
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        note("drawTexturedRect " + rectText(dest));
        // Only this kind of rectangle is stored; the upside-down and repeated ones below leave
        // just a line.
        m_textured.push_back({dest, texture.get(), src});
    }
    void drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        note("drawUpsideDownTexturedRect " + rectText(dest));
    }
    void drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src) override
    {
        note("drawRepeatedTexturedRect " + rectText(dest));
    }
    void drawFilledRect(const Rect& dest) override { note("drawFilledRect " + rectText(dest)); }
    void drawFilledTriangle(const Point& a, const Point& b, const Point& c) override { note("drawFilledTriangle"); }
    void drawBoundingRect(const Rect& dest, int innerLineWidth) override
    {
        // The line width follows the corners, as in "drawBoundingRect 0,0,9,9 1".
        note("drawBoundingRect " + rectText(dest) + " " + std::to_string(innerLineWidth));
    }
    // Leaves no line; the texture of a drawn rectangle can be seen through textured.
    void setTexture(Texture* texture) override {}
    void setClipRect(const Rect& clipRect) override
    {
        // Kept as well as noted, so that code reading the painter's clip rectangle sees the one
        // just set.
        m_clipRect = clipRect;
        note("setClipRect " + rectText(clipRect));
    }
    void setColor(const Color& color) override
    {
        // The base class runs first, so its own handling of the colour still takes place;
        // setOpacity does the same.
        Painter::setColor(color);
        note("setColor " + stdext::to_string(color));
    }
    void setOpacity(float opacity) override
    {
        Painter::setOpacity(opacity);
        note("setOpacity " + stdext::to_string(opacity));
    }
    void setAlphaWriting(bool enable) override {}
    void setBlendEquation(BlendEquation equation) override {}
    void scale(float x, float y) override { note("scale"); }
    void translate(float x, float y) override { note("translate"); }
    void rotate(float angle) override { note("rotate " + stdext::to_string(angle)); }
    void rotate(float x, float y, float angle) override
    {
        note("rotate " + stdext::to_string(x) + " " + stdext::to_string(y) + " " + stdext::to_string(angle));
    }
    // Stored without a line, so a change of mode does not show up in what take returns.
    void setCompositionMode(CompositionMode compositionMode) override { m_compositionMode = compositionMode; }
    void pushTransformMatrix() override
    {
        ++m_transformDepth;
        note("pushTransformMatrix");
    }
    void popTransformMatrix() override
    {
        --m_transformDepth;
        note("popTransformMatrix");
    }
    // Tells callers that ask first to draw without shaders, as there is no GL behind this painter.
    bool supportsShaders() override { return false; }
    void refreshState() override {}
    void setTransformMatrix(const Matrix3& matrix) override {}
    void setProjectionMatrix(const Matrix3& matrix) override {}
    void setTextureMatrix(const Matrix3& matrix) override {}

    // x1 y1 x2 y2, the corners as the widget rules use them.
    static std::string rectText(const Rect& rect)
    {
        // Left, top, right, bottom rather than a width and height: corners 10,20 and 109,69 read
        // "10,20,109,69".
        return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + "," + std::to_string(rect.right()) +
               "," + std::to_string(rect.bottom());
    }

private:
    Painter* m_previous;
    std::vector<std::string> m_calls;
    std::vector<Textured> m_textured;
    int m_transformDepth = 0;
};
