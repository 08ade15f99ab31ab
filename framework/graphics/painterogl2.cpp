#include <framework/graphics/painterogl2.h>

#include <array>
#include <string>

#include <GL/glew.h>

#include <framework/graphics/framebuffer.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/paintershadersources.h>
#include <framework/graphics/texture.h>

using namespace PainterShaderSources;

namespace {

// 32 x 32 bits, every pixel drawn.
constexpr std::array<GLubyte, 128> kDrawEveryPixel = [] {
    std::array<GLubyte, 128> pattern{};
    pattern.fill(0xFF);
    return pattern;
}();

} // namespace

PainterOGL2::PainterOGL2()
{
    resetState();
    // Rows of 4 bytes read the same under any unpack alignment the graphics code sets.
    if(g_graphics.needsPolygonStippleForShaders())
        glPolygonStipple(kDrawEveryPixel.data());
    m_drawTexturedProgram = buildProgram(vertexMainWithTexCoordsSource, fragmentTextureSource);
    m_drawSolidColorProgram = buildProgram(vertexMainSource, fragmentSolidColorSource);
    PainterShaderProgram::release();
}

PainterShaderProgramPtr PainterOGL2::buildProgram(const char* vertexMain, const char* fragmentPixel)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::Vertex, std::string(vertexMain) + vertexPositionSource);
    program->addShaderFromSourceCode(Shader::Fragment, std::string(fragmentMainSource) + fragmentPixel);
    program->link();
    return program;
}

void PainterOGL2::bind()
{
    PainterOGL::bind();
    glEnableVertexAttribArray(PainterShaderProgram::VERTEX_ATTR);
    glEnableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
}

void PainterOGL2::unbind()
{
    if(m_stippling) {
        glDisable(GL_POLYGON_STIPPLE);
        m_stippling = false;
    }
    glDisableVertexAttribArray(PainterShaderProgram::VERTEX_ATTR);
    glDisableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
    PainterShaderProgram::release();
}

void PainterOGL2::useTexturedProgram()
{
    m_drawProgram = m_shaderProgram ? m_shaderProgram : m_drawTexturedProgram.get();
}

void PainterOGL2::useSolidColorProgram()
{
    m_drawProgram = m_shaderProgram ? m_shaderProgram : m_drawSolidColorProgram.get();
}

void PainterOGL2::drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode)
{
    const GLsizei vertexCount = GLsizei(coordsBuffer.getVertexCount());
    if(vertexCount == 0)
        return;
    const bool textured = coordsBuffer.getTextureCoordCount() > 0 && m_texture;
    if(textured && m_texture->getId() == 0)
        return;

    // Only the draw operations call this, each after choosing the program; a direct call
    // before any of them gets the built-in one that fits.
    PainterShaderProgram* program = m_drawProgram;
    if(!program)
        program = textured ? m_drawTexturedProgram.get() : m_drawSolidColorProgram.get();
    program->bind();
    program->setTransformMatrix(m_transformMatrix);
    program->setProjectionMatrix(m_projectionMatrix);
    if(textured) {
        program->setTextureMatrix(m_textureMatrix);
        program->bindMultiTextures();
    }
    program->setOpacity(m_opacity);
    program->setColor(m_color);
    program->setResolution(m_resolution);
    program->updateTime();

    coordsBuffer.updateCaches();
    const bool hardwareCached = coordsBuffer.isHardwareCached();
    if(textured) {
        if(hardwareCached) {
            coordsBuffer.getHardwareTextureCoordArray()->bind();
            glVertexAttribPointer(PainterShaderProgram::TEXCOORD_ATTR, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        } else {
            glVertexAttribPointer(PainterShaderProgram::TEXCOORD_ATTR, 2, GL_FLOAT, GL_FALSE, 0,
                                  coordsBuffer.getTextureCoordData());
        }
    } else {
        glDisableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
    }

    if(hardwareCached) {
        coordsBuffer.getHardwareVertexArray()->bind();
        glVertexAttribPointer(PainterShaderProgram::VERTEX_ATTR, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        HardwareBuffer::unbind(GL_ARRAY_BUFFER);
    } else {
        glVertexAttribPointer(PainterShaderProgram::VERTEX_ATTR, 2, GL_FLOAT, GL_FALSE, 0,
                              coordsBuffer.getVertexData());
    }

    if(g_graphics.needsPolygonStippleForShaders())
        stippleOnTheWindowOnly();
    if(drawMode == Triangles)
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    else if(drawMode == TriangleStrip)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);

    if(!textured)
        glEnableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
}

void PainterOGL2::stippleOnTheWindowOnly()
{
    // The window's buffer is the 8-bit BGRA one that the fast path serves; frame-buffer
    // objects hold RGBA textures and keep the cheaper draws without stipple.
    // FrameBuffer tracks its binding, which spares a driver query on every draw.
    const bool onWindow = FrameBuffer::getBoundFbo() == 0;
    if(onWindow == m_stippling)
        return;
    if(onWindow)
        glEnable(GL_POLYGON_STIPPLE);
    else
        glDisable(GL_POLYGON_STIPPLE);
    m_stippling = onWindow;
}

void PainterOGL2::drawFillCoords(CoordsBuffer& coordsBuffer)
{
    useSolidColorProgram();
    setTexture(static_cast<Texture*>(nullptr));
    drawCoords(coordsBuffer, Triangles);
}

void PainterOGL2::drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
{
    if(texture && texture->getId() == 0)
        return;
    useTexturedProgram();
    setTexture(texture);
    drawCoords(coordsBuffer, Triangles);
}

bool PainterOGL2::canDrawTexture(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    return dest.isValid() && src.isValid() && texture && texture->getId() != 0;
}

void PainterOGL2::drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    if(!canDrawTexture(dest, texture, src))
        return;
    useTexturedProgram();
    setTexture(texture);
    m_coordsBuffer.clear();
    m_coordsBuffer.addQuad(dest, src);
    drawCoords(m_coordsBuffer, TriangleStrip);
}

void PainterOGL2::drawUpsideDownTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    if(!canDrawTexture(dest, texture, src))
        return;
    useTexturedProgram();
    setTexture(texture);
    m_coordsBuffer.clear();
    m_coordsBuffer.addUpsideDownQuad(dest, src);
    drawCoords(m_coordsBuffer, TriangleStrip);
}

void PainterOGL2::drawRepeatedTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    if(!canDrawTexture(dest, texture, src))
        return;
    useTexturedProgram();
    setTexture(texture);
    m_coordsBuffer.clear();
    m_coordsBuffer.addRepeatedRects(dest, src);
    drawCoords(m_coordsBuffer, Triangles);
}

void PainterOGL2::drawFilledRect(const Rect& dest)
{
    if(!dest.isValid())
        return;
    useSolidColorProgram();
    m_coordsBuffer.clear();
    m_coordsBuffer.addRect(dest);
    drawCoords(m_coordsBuffer, Triangles);
}

void PainterOGL2::drawFilledTriangle(const Point& a, const Point& b, const Point& c)
{
    if(a == b || a == c || b == c)
        return;
    useSolidColorProgram();
    m_coordsBuffer.clear();
    m_coordsBuffer.addTriangle(a, b, c);
    drawCoords(m_coordsBuffer, Triangles);
}

void PainterOGL2::drawBoundingRect(const Rect& dest, int innerLineWidth)
{
    if(!dest.isValid() || innerLineWidth == 0)
        return;
    useSolidColorProgram();
    m_coordsBuffer.clear();
    m_coordsBuffer.addBoundingRect(dest, innerLineWidth);
    drawCoords(m_coordsBuffer, Triangles);
}
