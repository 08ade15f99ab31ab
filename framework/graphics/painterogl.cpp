/*
 * Keeps the drawing state common to both OpenGL painters and turns rectangle, triangle and frame
 * requests into vertices. A draw checks its input, lets the derived painter choose how to draw,
 * refills the shared m_coordsBuffer and passes it to the derived drawCoords. The setters for
 * clipping, blending, alpha writing and texture store a value and send it to OpenGL at once, while
 * the matrix setters here only store. Since another painter can change OpenGL's state in between,
 * bind has to run before this one draws again. Saved states form a fixed-size stack, separate from
 * the transform stack.
 */
#include <framework/graphics/painterogl.h>

#include <cmath>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/texture.h>
#include <framework/platform/win32window.h>

// Virtual calls made in this constructor stop at PainterOGL's own versions, so the projection
// matrix is only stored here and reaches OpenGL later.
PainterOGL::PainterOGL()
{
    setResolution(g_window.getSize());
}

void PainterOGL::bind()
{
    refreshState();
}

void PainterOGL::saveState()
{
    if(m_oldStateIndex >= kMaxSavedStates) {
        g_logger.error("Painter::saveState: already 10 states saved, the state is not saved");
        return;
    }
    // The index is both the number of saved states and the next free slot: the first save fills
    // slot 0, the tenth fills slot 9 and leaves the index at 10.
    PainterState& state = m_olderStates[m_oldStateIndex++];
    state.resolution = m_resolution;
    state.transformMatrix = m_transformMatrix;
    state.projectionMatrix = m_projectionMatrix;
    state.textureMatrix = m_textureMatrix;
    state.color = m_color;
    state.opacity = m_opacity;
    state.compositionMode = m_compositionMode;
    state.blendEquation = m_blendEquation;
    state.clipRect = m_clipRect;
    state.texture = m_texture;
    state.shaderProgram = m_shaderProgram;
    state.alphaWriting = m_alphaWriting;
}

void PainterOGL::saveAndResetState()
{
    saveState();
    resetState();
}

void PainterOGL::restoreSavedState()
{
    if(m_oldStateIndex <= 0) {
        g_logger.error("Painter::restoreSavedState: no saved state to restore");
        return;
    }
    const PainterState& state = m_olderStates[--m_oldStateIndex];
    // setResolution computes a fresh projection matrix, so the saved one has to be set after it;
    // the other way round a custom projection would be lost.
    setResolution(state.resolution);
    setTransformMatrix(state.transformMatrix);
    setProjectionMatrix(state.projectionMatrix);
    setTextureMatrix(state.textureMatrix);
    setColor(state.color);
    setOpacity(state.opacity);
    setCompositionMode(state.compositionMode);
    setBlendEquation(state.blendEquation);
    setClipRect(state.clipRect);
    setShaderProgram(state.shaderProgram);
    // A non-null texture also brings its own texture matrix, which replaces the one set above; the
    // saved matrix stays in force only when the saved texture is null.
    setTexture(state.texture);
    setAlphaWriting(state.alphaWriting);
}

// glClear obeys the colour mask, so the target's alpha changes only while alpha writing is on.
void PainterOGL::clear(const Color& color)
{
    glClearColor(color.rF(), color.gF(), color.bF(), color.aF());
    glClear(GL_COLOR_BUFFER_BIT);
}

// Borrows the clip rectangle to limit the clear, because glClear obeys the scissor test. The
// transform matrix plays no part, so rect is in untransformed painter coordinates.
void PainterOGL::clearRect(const Color& color, const Rect& rect)
{
    const Rect oldClipRect = m_clipRect;
    setClipRect(rect);
    glClearColor(color.rF(), color.gF(), color.bF(), color.aF());
    glClear(GL_COLOR_BUFFER_BIT);
    setClipRect(oldClipRect);
}

bool PainterOGL::canDrawTexture(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    return dest.isValid() && src.isValid() && texture && texture->getId() != 0;
}

void PainterOGL::drawFillCoords(CoordsBuffer& coordsBuffer)
{
    prepareSolidDraw();
    // drawCoords applies the current texture to a buffer that has texture coordinates. The
    // caller's buffer may have some, so the texture is dropped to keep the fill solid.
    setTexture(static_cast<Texture*>(nullptr));
    drawCoords(coordsBuffer, Triangles);
}

void PainterOGL::drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    drawTextureLayout(dest, texture, src, TextureLayout::Quad);
}

void PainterOGL::drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    drawTextureLayout(dest, texture, src, TextureLayout::UpsideDownQuad);
}

void PainterOGL::drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    drawTextureLayout(dest, texture, src, TextureLayout::Tiles);
}

void PainterOGL::drawTextureLayout(const Rect& dest, const TexturePtr& texture, const Rect& src, TextureLayout layout)
{
    if(!canDrawTexture(dest, texture, src))
        return;
    prepareTexturedDraw();
    setTexture(texture);
    // The shape draws share this buffer, so the vertices of the previous one have to go first or
    // they would be drawn again.
    m_coordsBuffer.clear();
    switch(layout) {
    case TextureLayout::Quad: m_coordsBuffer.addQuad(dest, src); break;
    case TextureLayout::UpsideDownQuad: m_coordsBuffer.addUpsideDownQuad(dest, src); break;
    case TextureLayout::Tiles: m_coordsBuffer.addRepeatedRects(dest, src); break;
    }
    // Tiles are separate rectangles; drawn as a strip, extra triangles would join each tile to the
    // next.
    drawCoords(m_coordsBuffer, layout == TextureLayout::Tiles ? Triangles : TriangleStrip);
}

void PainterOGL::drawFilledRect(const Rect& dest)
{
    if(!dest.isValid())
        return;
    prepareSolidDraw();
    m_coordsBuffer.clear();
    m_coordsBuffer.addRect(dest);
    drawCoords(m_coordsBuffer, Triangles);
}

void PainterOGL::drawFilledTriangle(const Point& a, const Point& b, const Point& c)
{
    // Two equal corners enclose no area, so there is nothing to fill.
    if(a == b || a == c || b == c)
        return;
    prepareSolidDraw();
    m_coordsBuffer.clear();
    m_coordsBuffer.addTriangle(a, b, c);
    drawCoords(m_coordsBuffer, Triangles);
}

void PainterOGL::drawBoundingRect(const Rect& dest, int innerLineWidth)
{
    if(!dest.isValid() || innerLineWidth == 0)
        return;
    prepareSolidDraw();
    m_coordsBuffer.clear();
    m_coordsBuffer.addBoundingRect(dest, innerLineWidth);
    drawCoords(m_coordsBuffer, Triangles);
}

// Only alpha is scaled: a colour alpha of 0.5 at opacity 0.5 gives 0.25. OpenGL reads the returned
// array at the draw call, so it has to stay in place until then.
const float* PainterOGL::vertexColors(uint32 count)
{
    return m_vertexColors.prepare(count, {m_color.rF(), m_color.gF(), m_color.bF(), m_color.aF() * m_opacity});
}

void PainterOGL::setTexture(Texture* texture)
{
    if(!texture) {
        if(!m_texture)
            return;
        // The GL binding stays; the next texture is bound again whatever its name.
        m_texture = nullptr;
        m_boundTextureId = 0;
        return;
    }
    // The current texture is looked at again: its matrix changes with its size or upside-down
    // flag, and an animated texture changes its GL name, under the same pointer.
    m_texture = texture;
    setTextureMatrix(texture->getTransformMatrix());
    if(texture->getId() != m_boundTextureId) {
        m_boundTextureId = texture->getId();
        updateGlTexture();
    }
}

// Call it while the texture still reports its GL name, since the bound name is matched through
// getId.
void PainterOGL::forgetTexture(const Texture* texture)
{
    if(m_texture == texture)
        m_texture = nullptr;
    if(m_boundTextureId != 0 && m_boundTextureId == texture->getId())
        m_boundTextureId = 0;
    // Slots at or above m_oldStateIndex are scanned too; they hold only leftovers that a later
    // saveState overwrites.
    for(PainterState& state : m_olderStates) {
        if(state.texture == texture)
            state.texture = nullptr;
    }
}

void PainterOGL::setClipRect(const Rect& clipRect)
{
    if(m_clipRect == clipRect)
        return;
    m_clipRect = clipRect;
    updateGlClipRect();
}

void PainterOGL::setAlphaWriting(bool enable)
{
    if(m_alphaWriting == enable)
        return;
    m_alphaWriting = enable;
    updateGlAlphaWriting();
}

void PainterOGL::setBlendEquation(BlendEquation equation)
{
    if(m_blendEquation == equation)
        return;
    m_blendEquation = equation;
    updateGlBlendEquation();
}

void PainterOGL::setCompositionMode(CompositionMode compositionMode)
{
    if(m_compositionMode == compositionMode)
        return;
    m_compositionMode = compositionMode;
    updateGlCompositionMode();
}

void PainterOGL::scale(float x, float y)
{
    setTransformMatrix(m_transformMatrix * Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1));
}

void PainterOGL::translate(float x, float y)
{
    setTransformMatrix(m_transformMatrix * Matrix3(1, 0, 0, 0, 1, 0, x, y, 1));
}

// The angle is in radians. As y grows downwards, a positive angle turns clockwise on the screen: a
// quarter turn takes (1, 0) to (0, 1).
void PainterOGL::rotate(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    setTransformMatrix(m_transformMatrix * Matrix3(c, s, 0, -s, c, 0, 0, 0, 1));
}

// Turns about the point (x, y): it is moved to the origin, the rotation is applied there, and it
// is moved back. Swapping the two translations would turn about (-x, -y).
void PainterOGL::rotate(float x, float y, float angle)
{
    translate(-x, -y);
    rotate(angle);
    translate(x, y);
}

void PainterOGL::setResolution(const Size& resolution)
{
    m_resolution = resolution;
    const float w = resolution.width(), h = resolution.height();
    // Maps pixels to OpenGL's -1 to 1 range with y flipped: (0, 0) goes to (-1, 1) and (w, h) to
    // (1, -1). At 800 by 600, x = 400 gives 400 * 0.0025 - 1 = 0, the centre.
    setProjectionMatrix(Matrix3(2.0f / w, 0, 0, 0, -2.0f / h, 0, -1, 1, 1));
    // A painter that is not current leaves the viewport alone; its own size is sent when it is
    // bound.
    if(g_painter == this)
        updateGlViewport();
}

void PainterOGL::pushTransformMatrix()
{
    m_transformMatrixStack.push_back(m_transformMatrix);
}

void PainterOGL::popTransformMatrix()
{
    if(m_transformMatrixStack.empty()) {
        g_logger.error("Painter::popTransformMatrix: the transform stack is empty");
        return;
    }
    // Goes through the virtual setter so that a painter keeping its matrices in OpenGL loads the
    // restored one too.
    setTransformMatrix(m_transformMatrixStack.back());
    m_transformMatrixStack.pop_back();
}

void PainterOGL::refreshState()
{
    updateGlViewport();
    updateGlCompositionMode();
    updateGlBlendEquation();
    updateGlClipRect();
    if(m_boundTextureId)
        updateGlTexture();
    updateGlAlphaWriting();
}

void PainterOGL::updateGlCompositionMode()
{
    switch(m_compositionMode) {
    case CompositionNormal:
        // Colour is mixed by source alpha, while the alpha channel adds up. With additive
        // blending, source alpha 0.25 over target alpha 0.5 stores 0.75; the plain blend function
        // would store 0.25 * 0.25 + 0.5 * 0.75 = 0.4375.
        if(g_graphics.canUseBlendFuncSeparate())
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case CompositionMultiply: glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
    case CompositionAdd: glBlendFunc(GL_ONE, GL_ONE); break;
    case CompositionReplace: glBlendFunc(GL_ONE, GL_ZERO); break;
    case CompositionDestBlending: glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA); break;
    case CompositionLight: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    // The source colour is ignored and the target is scaled down: a source alpha of 0.25 keeps
    // three quarters of it.
    case CompositionEraseAlpha: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

void PainterOGL::updateGlBlendEquation()
{
    // Without this support OpenGL stays at its default, which is addition.
    if(!g_graphics.canUseBlendEquation())
        return;
    if(m_blendEquation == BlendEquationAdd)
        glBlendEquation(GL_FUNC_ADD);
    else if(m_blendEquation == BlendEquationMax)
        glBlendEquation(GL_MAX);
}

void PainterOGL::updateGlClipRect()
{
    // An invalid rectangle stands for no clipping.
    if(!m_clipRect.isValid()) {
        glScissor(0, 0, m_resolution.width(), m_resolution.height());
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The painter's origin is the top-left corner, OpenGL's the bottom-left one.
    glEnable(GL_SCISSOR_TEST);
    // With a height of 600 and a clip rectangle whose bottom() is 29, the lower edge lies at 600 -
    // 29 - 1 = 570 counted from below.
    glScissor(m_clipRect.left(), m_resolution.height() - m_clipRect.bottom() - 1, m_clipRect.width(),
              m_clipRect.height());
}

void PainterOGL::updateGlTexture()
{
    if(m_boundTextureId)
        glBindTexture(GL_TEXTURE_2D, m_boundTextureId);
}

void PainterOGL::updateGlAlphaWriting()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_alphaWriting ? GL_TRUE : GL_FALSE);
}

void PainterOGL::updateGlViewport()
{
    glViewport(0, 0, m_resolution.width(), m_resolution.height());
}
