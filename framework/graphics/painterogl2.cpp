/*
 * Draws through shader programs, with two built-in ones for textured and solid draws and a
 * caller's program taking the place of either. A prepare method picks the program into
 * m_drawProgram, then drawCoords binds it, hands over matrices and other values, points the vertex
 * attributes at the data and draws. Two flags mirror which optional attribute arrays are on, and
 * bind sets them together with OpenGL. Matrices and colour are only stored by their setters and
 * take effect at the next draw.
 */
#include <framework/graphics/painterogl2.h>

#include <string>

#include <GL/glew.h>

#include <framework/graphics/hardwarebuffer.h>
#include <framework/graphics/paintershadersources.h>
#include <framework/graphics/texture.h>

using namespace PainterShaderSources;

PainterOGL2::PainterOGL2()
{
    resetState();
    m_drawTexturedProgram =
        buildProgram(vertexMainWithTexCoordsSource, (std::string(fragmentMainSource) + fragmentTextureSource).c_str());
    m_drawSolidColorProgram = buildProgram(vertexMainWithColorSource, fragmentVertexColorSource);
    PainterShaderProgram::release();
}

// Appends the same position code to either vertex main, so both built-in programs place vertices
// alike.
PainterShaderProgramPtr PainterOGL2::buildProgram(const char* vertexMain, const char* fragment)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    program->addShaderFromSourceCode(Shader::Vertex, std::string(vertexMain) + vertexPositionSource);
    program->addShaderFromSourceCode(Shader::Fragment, fragment);
    program->link();
    return program;
}

void PainterOGL2::bind()
{
    PainterOGL::bind();
    glEnableVertexAttribArray(PainterShaderProgram::VERTEX_ATTR);
    glEnableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
    glDisableVertexAttribArray(PainterShaderProgram::COLOR_ATTR);
    // The flags have to match the calls above, because setAttributeArray skips OpenGL whenever a
    // flag already has the wanted value.
    m_texCoordArrayEnabled = true;
    m_colorArrayEnabled = false;
}

namespace {

// The flag is passed by reference and updated along with OpenGL, so the two stay equal as long as
// changes between bind and unbind go through here.
void setAttributeArray(uint32 attribute, bool enabled, bool& state)
{
    if(enabled == state)
        return;
    if(enabled)
        glEnableVertexAttribArray(attribute);
    else
        glDisableVertexAttribArray(attribute);
    state = enabled;
}

} // namespace

void PainterOGL2::enableTexCoordArray(bool enabled)
{
    setAttributeArray(PainterShaderProgram::TEXCOORD_ATTR, enabled, m_texCoordArrayEnabled);
}

void PainterOGL2::enableColorArray(bool enabled)
{
    setAttributeArray(PainterShaderProgram::COLOR_ATTR, enabled, m_colorArrayEnabled);
}

// The two flags are left as they are, which does no harm because bind sets both afresh.
void PainterOGL2::unbind()
{
    glDisableVertexAttribArray(PainterShaderProgram::VERTEX_ATTR);
    glDisableVertexAttribArray(PainterShaderProgram::TEXCOORD_ATTR);
    glDisableVertexAttribArray(PainterShaderProgram::COLOR_ATTR);
    PainterShaderProgram::release();
}

// A program set on the painter wins over the built-in one. The choice is made before drawCoords,
// which by itself sees only vertices and the current texture.
void PainterOGL2::prepareTexturedDraw()
{
    m_drawProgram = m_shaderProgram ? m_shaderProgram : m_drawTexturedProgram.get();
}

void PainterOGL2::prepareSolidDraw()
{
    m_drawProgram = m_shaderProgram ? m_shaderProgram : m_drawSolidColorProgram.get();
}

void PainterOGL2::drawCoords(CoordsBuffer& coordsBuffer, DrawMode drawMode)
{
    const GLsizei vertexCount = GLsizei(coordsBuffer.getVertexCount());
    if(vertexCount == 0)
        return;
    const bool textured = coordsBuffer.getTextureCoordCount() > 0 && m_texture;
    // A texture without a GL name has nothing to sample, so the draw is dropped rather than done
    // in plain colour.
    if(textured && m_texture->getId() == 0)
        return;

    // Only the draw operations call this, each after choosing the program; a direct call
    // before any of them gets the built-in one that fits.
    PainterShaderProgram* program = m_drawProgram;
    if(!program)
        program = textured ? m_drawTexturedProgram.get() : m_drawSolidColorProgram.get();
    // Uniforms go to the program in use, so binding comes before the values below.
    program->bind();
    program->setTransformMatrix(m_transformMatrix);
    program->setProjectionMatrix(m_projectionMatrix);
    if(textured) {
        program->setTextureMatrix(m_textureMatrix);
        program->bindMultiTextures();
    }
    // The built-in solid-colour program takes both from the colour array.
    const bool solidColor = program == m_drawSolidColorProgram.get();
    // A caller's program gets colour and opacity as uniforms even for a solid draw, because the
    // colour array is filled only for the built-in solid program.
    if(!solidColor) {
        program->setOpacity(m_opacity);
        program->setColor(m_color);
    }
    program->setResolution(m_resolution);
    program->updateTime();

    // Runs before isHardwareCached is asked, since it may change whether the data lies in a
    // hardware buffer, and so which kind of pointer is right below.
    coordsBuffer.updateCaches();
    const bool hardwareCached = coordsBuffer.isHardwareCached();
    // A solid draw has no texture coordinates to point at; with the array left on, OpenGL would
    // read through the pointer of an earlier draw.
    enableTexCoordArray(textured);
    if(textured) {
        if(hardwareCached) {
            coordsBuffer.getHardwareTextureCoordArray()->bind();
            // With a buffer bound, nullptr is an offset of zero into it and not a missing pointer.
            glVertexAttribPointer(PainterShaderProgram::TEXCOORD_ATTR, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        } else {
            glVertexAttribPointer(PainterShaderProgram::TEXCOORD_ATTR, 2, GL_FLOAT, GL_FALSE, 0,
                                  coordsBuffer.getTextureCoordData());
        }
    }

    if(hardwareCached) {
        coordsBuffer.getHardwareVertexArray()->bind();
        glVertexAttribPointer(PainterShaderProgram::VERTEX_ATTR, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        // The attributes set so far remember their buffer. It is unbound so that the colour
        // pointer below is read as an address and not as an offset.
        HardwareBuffer::unbind(GL_ARRAY_BUFFER);
    } else {
        glVertexAttribPointer(PainterShaderProgram::VERTEX_ATTR, 2, GL_FLOAT, GL_FALSE, 0,
                              coordsBuffer.getVertexData());
    }

    // Client memory, whatever buffer the vertices came from.
    enableColorArray(solidColor);
    if(solidColor)
        prepareVertexColors(uint32(vertexCount));

    // Modes other than these two draw nothing.
    if(drawMode == Triangles)
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    else if(drawMode == TriangleStrip)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
}

// Sets the pointer on every solid draw and remembers none, so bind has no colour pointer to reset.
void PainterOGL2::prepareVertexColors(uint32 count)
{
    glVertexAttribPointer(PainterShaderProgram::COLOR_ATTR, 4, GL_FLOAT, GL_FALSE, 0, vertexColors(count));
}

void PainterOGL2::drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture)
{
    if(texture && texture->getId() == 0)
        return;
    // Chosen afresh here, because m_drawProgram still holds the choice of the previous draw, which
    // may have been a solid one.
    prepareTexturedDraw();
    setTexture(texture);
    drawCoords(coordsBuffer, Triangles);
}
