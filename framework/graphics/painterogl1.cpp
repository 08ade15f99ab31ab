/*
 * Draws through OpenGL's fixed-function pipeline, keeping colour, matrices and texturing in
 * OpenGL's own state. Setters store a value and pass it on, and drawCoords decides whether a draw
 * is textured, adjusts the texturing switch and sends the vertices as arrays or one by one.
 * m_matrixMode, m_textureEnabled and m_colorPointer mirror OpenGL to save calls, so OpenGL has to
 * agree with them. refreshState, run from bind, brings them back in line after another painter has
 * been at work.
 */
#include <framework/graphics/painterogl1.h>

#include <algorithm>

#include <GL/glew.h>

#include <framework/graphics/graphics.h>
#include <framework/graphics/texture.h>

PainterOGL1::PainterOGL1() : m_matrixMode(GL_PROJECTION)
{
    // Called here rather than in the base constructor so that the setters it uses reach this
    // class's overrides.
    resetState();
}

void PainterOGL1::bind()
{
    refreshState();
    if(g_graphics.canUseDrawArrays()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
    }
}

// m_textureEnabled keeps its value although texturing goes off here; the next bind applies it
// again through refreshState.
void PainterOGL1::unbind()
{
    // Fixed-function texturing left on would go on costing the painter that comes next, whose
    // draws GL would still run through the texture unit's state.
    glDisable(GL_TEXTURE_2D);
    if(g_graphics.canUseDrawArrays()) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void PainterOGL1::refreshState()
{
    PainterOGL::refreshState();
    // Another painter may have changed the colour array, so forgetting the pointer makes the next
    // array draw set it again.
    m_colorPointer = nullptr;
    updateGlColor();
    // loadGlMatrix skips glMatrixMode when the mode seems unchanged. Setting the remembered mode
    // first makes that true; otherwise the first matrix could land in the wrong stack.
    glMatrixMode(m_matrixMode);
    loadGlMatrix(GL_MODELVIEW, m_transformMatrix);
    loadGlMatrix(GL_PROJECTION, m_projectionMatrix);
    loadGlMatrix(GL_TEXTURE, m_textureMatrix);
    updateGlTextureState();
}

void PainterOGL1::setColor(const Color& color)
{
    if(color.rgba() == m_color.rgba())
        return;
    m_color = color;
    updateGlColor();
}

void PainterOGL1::setOpacity(float opacity)
{
    if(opacity == m_opacity)
        return;
    m_opacity = opacity;
    updateGlColor();
}

void PainterOGL1::setTransformMatrix(const Matrix3& matrix)
{
    m_transformMatrix = matrix;
    // Only the current painter may write to the matrix stacks; for another one the stored matrix
    // is loaded by its next bind.
    if(g_painter == this)
        loadGlMatrix(GL_MODELVIEW, matrix);
}

void PainterOGL1::setProjectionMatrix(const Matrix3& matrix)
{
    m_projectionMatrix = matrix;
    if(g_painter == this)
        loadGlMatrix(GL_PROJECTION, matrix);
}

void PainterOGL1::setTextureMatrix(const Matrix3& matrix)
{
    // setTexture passes a matrix on each textured draw, so the comparison saves a reload while the
    // same texture is in use.
    if(matrix == m_textureMatrix)
        return;
    m_textureMatrix = matrix;
    loadGlMatrix(GL_TEXTURE, matrix);
}

void PainterOGL1::drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode)
{
    if(coordsBuffer.getVertexCount() == 0 || (drawMode != Triangles && drawMode != TriangleStrip))
        return;
    // Both are needed: coordinates without a texture, or a texture without coordinates, give a
    // solid draw.
    const bool textured = coordsBuffer.getTextureCoordCount() > 0 && m_texture;
    if(textured && m_texture->getId() == 0)
        return;
    // Texturing is switched only when the kind of draw changes, so a run of textured draws enables
    // it once.
    if(textured != m_textureEnabled) {
        m_textureEnabled = textured;
        updateGlTextureState();
    }
    if(g_graphics.needsScissorRefresh())
        updateGlClipRect();
    drawVertices(coordsBuffer, drawMode, textured);
}

void PainterOGL1::drawVertices(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured)
{
    if(g_graphics.canUseDrawArrays()) {
        drawClientArrays(coordsBuffer, drawMode, textured);
        return;
    }
    const float* vertices = coordsBuffer.getVertexData();
    const float* textureCoords = coordsBuffer.getTextureCoordData();
    const uint32 count = coordsBuffer.getVertexCount();
    glBegin(drawMode == Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
    for(uint32 i = 0; i < count; ++i) {
        // glVertex2f emits the vertex with the coordinate current at that moment, so the texture
        // coordinate goes first. Each vertex takes two floats: vertex 3 reads elements 6 and 7.
        if(textured)
            glTexCoord2f(textureCoords[2 * i], textureCoords[2 * i + 1]);
        glVertex2f(vertices[2 * i], vertices[2 * i + 1]);
    }
    glEnd();
}

void PainterOGL1::drawClientArrays(CoordsBuffer& coordsBuffer, DrawMode drawMode, bool textured)
{
    coordsBuffer.updateCaches();
    if(coordsBuffer.isHardwareCached()) {
        if(textured) {
            coordsBuffer.getHardwareTextureCoordArray()->bind();
            // While a buffer is bound the last argument is an offset into it, so nullptr means its
            // start.
            glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        }
        coordsBuffer.getHardwareVertexArray()->bind();
        glVertexPointer(2, GL_FLOAT, 0, nullptr);
        // The pointers set above keep their buffer. Unbinding matters for the colour pointer that
        // follows, which would otherwise be taken as an offset into the vertex buffer.
        HardwareBuffer::unbind(GL_ARRAY_BUFFER);
    } else {
        if(textured)
            glTexCoordPointer(2, GL_FLOAT, 0, coordsBuffer.getTextureCoordData());
        glVertexPointer(2, GL_FLOAT, 0, coordsBuffer.getVertexData());
    }
    prepareVertexColors(coordsBuffer.getVertexCount());
    glDrawArrays(drawMode == Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0,
                 static_cast<GLsizei>(coordsBuffer.getVertexCount()));
}

void PainterOGL1::prepareVertexColors(uint32 count)
{
    const float* colors = vertexColors(count);
    // Client memory, whatever buffer the vertices came from.
    if(m_colorPointer != colors) {
        m_colorPointer = colors;
        glColorPointer(4, GL_FLOAT, 0, m_colorPointer);
    }
}

void PainterOGL1::drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
{
    if(!texture || texture->getId() == 0)
        return;
    setTexture(texture);
    drawCoords(coordsBuffer, Triangles);
}

void PainterOGL1::updateGlColor()
{
    glColor4f(m_color.rF(), m_color.gF(), m_color.bF(), m_color.aF() * m_opacity);
}

void PainterOGL1::updateGlTextureState()
{
    const bool drawArrays = g_graphics.canUseDrawArrays();
    if(m_textureEnabled) {
        glEnable(GL_TEXTURE_2D);
        if(drawArrays)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisable(GL_TEXTURE_2D);
        if(drawArrays)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void PainterOGL1::loadGlMatrix(uint32 matrixMode, const Matrix3& matrix)
{
    if(m_matrixMode != matrixMode) {
        m_matrixMode = matrixMode;
        glMatrixMode(matrixMode);
    }
    const Matrix3& m = matrix;
    // Widens the 3x3 matrix to OpenGL's column-major 4x4, leaving z unchanged. The translation
    // m[6], m[7] moves to elements 12 and 13, so a shift by (5, 7) puts 5 and 7 there.
    const GLfloat columns[16] = {m[0], m[1], 0, m[2], m[3], m[4], 0, m[5], 0, 0, 1, 0, m[6], m[7], 0, m[8]};
    glLoadMatrixf(columns);
}
