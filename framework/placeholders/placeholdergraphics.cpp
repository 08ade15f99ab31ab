#include <framework/placeholders/placeholdergraphics.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/placeholders/placeholderlog.h>
#include <framework/stdext/cast.h>

PlaceholderTextureManager g_textures ZX_SINGLETON_ORDER(Textures);
static SingletonMark s_texturesMark ZX_SINGLETON_ORDER(Textures)("g_textures");

PlaceholderParticleManager g_particles ZX_SINGLETON_ORDER(Particles);
static SingletonMark s_particlesMark ZX_SINGLETON_ORDER(Particles)("g_particles");

PlaceholderGraphics g_graphics ZX_SINGLETON_ORDER(Graphics);
static SingletonMark s_graphicsMark ZX_SINGLETON_ORDER(Graphics)("g_graphics");

// Frame buffers and fonts have no placeholder of their own; their places in the order are kept.
static SingletonMark s_frameBuffersMark ZX_SINGLETON_ORDER(FrameBuffers)("g_framebuffers");
static SingletonMark s_fontsMark ZX_SINGLETON_ORDER(Fonts)("g_fonts");

PlaceholderPainter* g_painter = nullptr;

void PlaceholderTexture::setUpsideDown(bool upsideDown)
{
    m_upsideDown = upsideDown;
}

void PlaceholderTexture::copyFromScreen(const Rect& screenRect)
{
    PlaceholderLog::record("texture.copyFromScreen " + stdext::to_string(screenRect));
}

void PlaceholderPainter::setAlphaWriting(bool enable)
{
    PlaceholderLog::record(std::string("painter.setAlphaWriting ") + (enable ? "1" : "0"));
}

void PlaceholderPainter::clear(const Color& color)
{
    PlaceholderLog::record("painter.clear " + stdext::to_string(color));
}

void PlaceholderPainter::setColor(const Color& color)
{
    PlaceholderLog::record("painter.setColor " + stdext::to_string(color));
}

void PlaceholderPainter::setOpacity(float opacity)
{
    PlaceholderLog::record("painter.setOpacity " + stdext::to_string(opacity));
}

void PlaceholderPainter::drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src)
{
    PlaceholderLog::record("painter.drawTexturedRect " + stdext::to_string(dest) + " " + stdext::to_string(src));
}

void PlaceholderGraphics::init()
{
    PlaceholderLog::record("graphics.init");
    g_painter = &m_painter;
}

void PlaceholderGraphics::terminate()
{
    PlaceholderLog::record("graphics.terminate");
    g_painter = nullptr;
}

void PlaceholderGraphics::resize(const Size& size)
{
    PlaceholderLog::record("graphics.resize " + stdext::to_string(size));
    m_painter.setResolution(size);
}

void PlaceholderTextureManager::poll()
{
    PlaceholderLog::record("textures.poll");
}

void PlaceholderParticleManager::poll()
{
    PlaceholderLog::record("particles.poll");
}

void PlaceholderParticleManager::terminate()
{
    PlaceholderLog::record("particles.terminate");
}
