#pragma once

#include <vector>

#include <client/map/light.h>
#include <framework/graphics/declarations.h>
#include <framework/graphics/framebuffer.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>

// The light layer of a map view. While a frame is drawn the things that give light add sources;
// at the end of the frame the light map (the global light and a soft disc per source) is drawn
// into a frame buffer of its own and laid over the map, darkening what no light reaches.
// Needs graphics: the light texture and the frame buffer are made at construction.
class LightView : public LuaObject
{
public:
    enum BlendMode : int {
        AdditiveBlending = 0, // lights add up
        BrightestBlending = 1 // the brightest light wins
    };

    struct LightSource
    {
        Color color;
        Point center;
        int radius;
    };

    LightView();
    ~LightView() override;

    // The source's centre is in light-map pixels; scale is the map's zoom factor.
    void addLightSource(const Point& center, float scale, const Light& light);
    void reset() { m_lightSources.clear(); }
    void setGlobalLight(const Light& light) { m_globalLight = light; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    void resize(const Size& size);
    // Draws src of the light map over dest on the current target, sampled shifted by the
    // subpixel offset as the map view draws its own frame buffer.
    void draw(const Rect& dest, const Rect& src, const PointF& subpixel = PointF());

    const std::vector<LightSource>& getLightSources() const { return m_lightSources; }
    const Light& getGlobalLight() const { return m_globalLight; }
    int getBlendMode() const { return m_blendMode; }

private:
    void drawLightMap();

    int m_blendMode = AdditiveBlending;
    TexturePtr m_lightTexture;
    FrameBufferPtr m_lightbuffer;
    Light m_globalLight{0, 215};
    std::vector<LightSource> m_lightSources;
};

using LightViewPtr = stdext::shared_object_ptr<LightView>;
