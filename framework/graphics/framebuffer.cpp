/*
 * Drawing between bind() and release() ends up in a texture that the draw methods then paint. With
 * a framebuffer object the texture is the render target itself. Without one, drawing goes to the
 * window, release() copies the pixels out, and the backup, if enabled, restores what was there.
 * resize() must come before bind(), which reads the texture's size, and each bind() needs its
 * release() to restore the painter's state.
 */
#include <framework/graphics/framebuffer.h>

#include <algorithm>

#include <GL/glew.h>

#include <framework/core/logger.h>
#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/platform/win32window.h>

// Shared by all instances, it tracks the binding without asking GL; 0 is the window's own
// framebuffer.
uint32 FrameBuffer::s_boundFbo = 0;

FrameBuffer::FrameBuffer()
{
    if(!g_graphics.canUseFBO())
        return;
    glGenFramebuffers(1, &m_fbo);
    if(!m_fbo)
        g_logger.fatal("Unable to create framebuffer object");
}

FrameBuffer::~FrameBuffer()
{
    // Deleting a GL object needs a live context, so the call is skipped once graphics has shut
    // down.
    if(m_fbo && g_graphics.isInitialized())
        glDeleteFramebuffers(1, &m_fbo);
    m_screenBackup = nullptr;
    m_texture = nullptr;
}

void FrameBuffer::resize(const Size& size)
{
    if(m_texture && m_texture->getSize() == size)
        return;

    m_texture = TexturePtr(new Texture(size));
    m_texture->setSmooth(m_smooth);
    // GL counts rows from the bottom, so rendered or copied pixels are stored bottom row first.
    m_texture->setUpsideDown(true);

    if(m_fbo) {
        // The attachment call acts on the bound framebuffer, so this one is bound briefly and the
        // previous one put back.
        internalBind();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getId(), 0);
        if(glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            g_logger.fatal("Unable to setup framebuffer object");
        internalRelease();
    } else if(m_backuping) {
        m_screenBackup = TexturePtr(new Texture(size));
        m_screenBackup->setUpsideDown(true);
    }
}

// Bindings nest and must be released in reverse order. Binding object 1 and then 2 stores 0 and 1
// as their predecessors, so releasing 2 returns to 1, and releasing 1 returns to 0. Binding the
// same instance twice would overwrite its predecessor.
void FrameBuffer::internalBind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_prevBoundFbo = s_boundFbo;
    s_boundFbo = m_fbo;
}

void FrameBuffer::internalRelease()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_prevBoundFbo);
    s_boundFbo = m_prevBoundFbo;
}

void FrameBuffer::bind()
{
    g_painter->saveAndResetState();
    if(m_fbo)
        internalBind();
    else if(m_backuping)
        m_screenBackup->copyFromScreen(screenArea());
    g_painter->setResolution(m_texture->getSize());
}

void FrameBuffer::release()
{
    if(m_fbo) {
        internalRelease();
    } else {
        const Rect area = screenArea();
        // The result must be copied before the backup is painted over it.
        m_texture->copyFromScreen(area);
        if(m_backuping) {
            // The copies hold the target's bottom rows, which the painter (its top-left origin
            // on a target of the texture's height) sees at the bottom of the texture.
            const Rect shown(0, m_texture->getHeight() - area.height(), area.width(), area.height());
            // Without blending the backup replaces the pixels outright, whatever its alpha values.
            glDisable(GL_BLEND);
            g_painter->setColor(Color::white);
            g_painter->drawTexturedRect(shown, m_screenBackup, shown);
            glEnable(GL_BLEND);
        }
    }
    // This comes last because the repaint needs the resolution set by bind(); it also undoes the
    // white colour.
    g_painter->restoreSavedState();
}

void FrameBuffer::draw()
{
    const Rect rect(Point(0, 0), getSize());
    g_painter->drawTexturedRect(rect, m_texture, rect);
}

void FrameBuffer::draw(const Rect& dest)
{
    g_painter->drawTexturedRect(dest, m_texture, Rect(Point(0, 0), getSize()));
}

void FrameBuffer::draw(const Rect& dest, const Rect& src)
{
    g_painter->drawTexturedRect(dest, m_texture, src);
}

void FrameBuffer::drawWithOffset(const Rect& dest, const Rect& src, float offsetX, float offsetY)
{
    CoordsBuffer coords;
    coords.addRect(dest, src);
    // Float offsets let the sampled area scroll by fractions of a pixel.
    coords.offsetTextureCoords(offsetX, offsetY);
    g_painter->drawTextureCoords(coords, m_texture);
}

Size FrameBuffer::getSize() const
{
    const Size size = m_texture ? m_texture->getSize() : Size();
    if(m_fbo)
        return size;
    // Only pixels inside the window can be copied, so an 800x600 texture in a 640x480 window
    // counts as 640x480.
    const Size window = g_window.getSize();
    return Size(std::min(size.width(), window.width()), std::min(size.height(), window.height()));
}

Rect FrameBuffer::screenArea() const
{
    return Rect(Point(0, 0), getSize());
}
