#pragma once

#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/size.h>

// Stands in for graphics until the painters are wired into the client: nothing is drawn, every
// call is noted in the placeholder log. Whether the back buffer can be cached is a setting, so
// that both ways of drawing the frame can be tested.
class PlaceholderTexture : public stdext::shared_object
{
public:
    explicit PlaceholderTexture(const Size& size) : m_size(size) {}
    void setUpsideDown(bool upsideDown);
    void copyFromScreen(const Rect& screenRect);
    Size getSize() const { return m_size; }

private:
    Size m_size;
    bool m_upsideDown = false;
};

using Texture = PlaceholderTexture;
using TexturePtr = stdext::shared_object_ptr<PlaceholderTexture>;

class PlaceholderPainter
{
public:
    void setAlphaWriting(bool enable);
    void clear(const Color& color);
    void setColor(const Color& color);
    void setOpacity(float opacity);
    void drawTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src);
    void setResolution(const Size& resolution) { m_resolution = resolution; }
    Size getResolution() const { return m_resolution; }

private:
    Size m_resolution;
};

class PlaceholderGraphics
{
public:
    void init();
    void terminate();
    void resize(const Size& size);
    bool canCacheBackbuffer() const { return m_canCacheBackbuffer; }
    void setCanCacheBackbuffer(bool can) { m_canCacheBackbuffer = can; }

private:
    bool m_canCacheBackbuffer = false;
    PlaceholderPainter m_painter;
};

class PlaceholderTextureManager
{
public:
    void poll();
};

class PlaceholderParticleManager
{
public:
    void poll();
    void terminate();
};

extern PlaceholderTextureManager g_textures;
extern PlaceholderParticleManager g_particles;
extern PlaceholderGraphics g_graphics;
// The painter in use; null before Graphics::init and after terminate.
extern PlaceholderPainter* g_painter;
