/*
 * Collects the light sources of a view, paints them into an offscreen light map and multiplies the
 * scene by it. Sources are added and the buffer is sized before draw, which fills the map with the
 * global light, blends a disc over it for each source and lays the result over the destination.
 * The blend mode decides both how discs overlap and whether repeated sources are dropped. Drawing
 * leaves the list of sources as it is.
 */
#include <client/map/lightview.h>

#include <algorithm>

#include <client/map/lighttexture.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>

namespace {

constexpr int kMaxIntensity = 8;

// Dims the three colour channels and fixes alpha at 1.
Color scaled(const Color& color, float factor)
{
    return Color(color.rF() * factor, color.gF() * factor, color.bF() * factor, 1.0f);
}

} // namespace

LightView::LightView() : m_lightTexture(LightTexture::generate()), m_lightbuffer(g_framebuffers.createFrameBuffer()) {}

LightView::~LightView() = default;

void LightView::addLightSource(const Point& center, float scale, const Light& light)
{
    const int intensity = std::min<int>(light.intensity, kMaxIntensity);
    // Brightness runs from 0.5 at intensity 0 to 1.0 at the cap of 8; intensity 4 gives 0.75.
    const float brightness = intensity * 0.125f * 0.5f + 0.5f;
    // The radius is 32 per step of intensity, times the scale: intensity 4 at scale 0.5 gives 64.
    const LightSource source{scaled(lightCubeColor(light.color), brightness), center,
                             static_cast<int>(static_cast<float>(intensity * 32) * scale)};
    // A thing drawn twice at one place, or equal lights stacked one after another, light once.
    if(m_blendMode == AdditiveBlending && !m_lightSources.empty()) {
        // Only the latest source is compared, so an equal one further back is not noticed. Outside
        // additive blending no check is needed, since the maximum of two equal lights is the same
        // light.
        const LightSource& last = m_lightSources.back();
        if(last.center == source.center && last.color.rgba() == source.color.rgba() && last.radius == source.radius)
            return;
    }
    m_lightSources.push_back(source);
}

void LightView::resize(const Size& size)
{
    m_lightbuffer->resize(size);
}

void LightView::drawLightMap()
{
    const Size size = m_lightbuffer->getSize();
    // Replacing overwrites whatever the buffer held, so it needs no separate clearing.
    g_painter->setCompositionMode(Painter::CompositionReplace);
    // The global intensity uses the full range up to 255, unlike that of the sources, which is
    // capped at 8.
    g_painter->setColor(scaled(lightCubeColor(m_globalLight.color), m_globalLight.intensity / 255.0f));
    g_painter->drawFilledRect(Rect(0, 0, size.width(), size.height()));

    // Adding lets overlapping lights brighten each other; the maximum keeps the stronger value of
    // each channel. It is set after the fill, which must not blend.
    g_painter->setBlendEquation(m_blendMode == AdditiveBlending ? Painter::BlendEquationAdd
                                                                : Painter::BlendEquationMax);
    g_painter->setCompositionMode(Painter::CompositionAdd);
    const Rect whole(Point(0, 0), m_lightTexture->getSize());
    for(const LightSource& source : m_lightSources) {
        g_painter->setColor(source.color);
        // The square is centred on the source: centre (100, 80) with radius 64 starts at (36, 16)
        // and is 128 wide.
        const Rect square(source.center.x - source.radius, source.center.y - source.radius, source.radius * 2,
                          source.radius * 2);
        g_painter->drawTexturedRect(square, m_lightTexture, whole);
    }
}

void LightView::draw(const Rect& dest, const Rect& src, const PointF& subpixel)
{
    // The steps below change colour, composition and blending, so the caller's painter state is
    // saved here and restored at the end.
    g_painter->saveAndResetState();
    m_lightbuffer->bind();
    drawLightMap();
    // The light map must stop being the render target before it can be drawn as a source.
    m_lightbuffer->release();

    // The destination is multiplied by the light map.
    g_painter->setCompositionMode(Painter::CompositionLight);
    if(subpixel.x != 0 || subpixel.y != 0)
        m_lightbuffer->drawWithOffset(dest, src, subpixel.x, subpixel.y);
    else
        m_lightbuffer->draw(dest, src);
    g_painter->restoreSavedState();
}
