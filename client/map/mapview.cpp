/*
 * Keeps the view's geometry, modes and camera position, and marks the tile cache as stale when a
 * change affects what it should hold. Size and zoom changes all go through updateGeometry, which
 * picks a tile size, derives the view mode from it and sizes the frame buffer. No tiles are
 * gathered here: the setters raise one shared flag, which updateVisibleThingsCache clears when it
 * starts a new pass. The camera is either the followed creature or a custom position, and
 * getCameraPosition chooses between them.
 */
#include <client/map/mapview.h>

#include <cstdlib>

#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/core/logger.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/shadermanager.h>

namespace {

// Extra columns and rows around the visible area: 15 x 11 visible tiles are drawn as 18 x 14.
constexpr int kDrawMargin = 3;

// Both limits must hold, and the tests run from strictest to loosest. With 45 x 33 = 1485 tiles
// even a tile size of 32 misses the first test and gives MidView.
MapView::ViewMode viewModeFor(int tileSize, int tileCount)
{
    if(tileSize >= 32 && tileCount <= 1024)
        return MapView::NearView;
    if(tileSize >= 16 && tileCount <= 4096)
        return MapView::MidView;
    if(tileSize >= 8 && tileCount <= 16384)
        return MapView::FarView;
    return MapView::HugeView;
}

bool isOdd(int side)
{
    return side > 0 && side % 2 == 1;
}

} // namespace

MapView::MapView()
{
    m_framebuffer = g_framebuffers.createFrameBuffer();
    const AwareRange& range = g_map.getAwareRange();
    updateGeometry(Size(15, 11), Size((range.left + range.right + 1) * 32, (range.top + range.bottom + 1) * 32));
    m_shader = g_shaders.getDefaultMapShader();
}

MapView::~MapView() = default;

// Tile size is settled before any geometry member is written, so a failed call leaves the previous
// geometry whole.
void MapView::updateGeometry(const Size& visibleDimension, const Size& optimizedSize)
{
    const int w = visibleDimension.width();
    const int h = visibleDimension.height();
    const Size drawDimension(w + kDrawMargin, h + kDrawMargin);
    const int maxTextureSize = g_graphics.getMaxTextureSize();
    const auto fits = [&](int tileSize) {
        return drawDimension.width() * tileSize <= maxTextureSize &&
               drawDimension.height() * tileSize <= maxTextureSize;
    };

    int tileSize = 0;
    // A fixed scale that does not fit the texture limit falls through to the automatic search, as
    // does the default of 0.
    if(m_fixedTileScale >= 1 && fits(32 * m_fixedTileScale)) {
        tileSize = 32 * m_fixedTileScale;
    } else {
        for(int candidate = 1; candidate <= 32; candidate *= 2) {
            if(!fits(candidate))
                break;
            tileSize = candidate;
            // Doubling stops at the first size that exceeds the optimized size in both directions.
            // For 45 x 33 tiles and 576 x 448 pixels, 8 gives 360 x 264 and goes on, 16 gives 720
            // x 528 and is kept.
            if(w * candidate > optimizedSize.width() && h * candidate > optimizedSize.height())
                break;
        }
    }
    if(tileSize == 0) {
        logTraceError("reached max zoom out");
        return;
    }

    // In automatic mode this overwrites what setViewMode and setMultifloor chose, so those choices
    // last until the next geometry change. Far and huge views show a single floor.
    if(m_autoViewMode) {
        m_viewMode = viewModeFor(tileSize, w * h);
        m_multifloor = m_viewMode == NearView || m_viewMode == MidView;
    }
    // Index of the camera's cell in the draw area: 18 x 14 gives (8, 6), with 8 columns to its
    // left and 9 to its right.
    m_virtualCenterOffset = Point(drawDimension.width() / 2 - 1, drawDimension.height() / 2 - 1);
    m_visibleCenterOffset = m_virtualCenterOffset;
    m_tileSize = tileSize;
    m_drawDimension = drawDimension;
    m_visibleDimension = visibleDimension;
    m_optimizedSize = optimizedSize;
    m_framebufferSize = Size(drawDimension.width() * tileSize, drawDimension.height() * tileSize);
    // Without a GL context (geometry alone) the buffer is sized at the first draw.
    if(g_graphics.isInitialized())
        m_framebuffer->resize(m_framebufferSize);
    requestVisibleCacheUpdate();
}

void MapView::setVisibleDimension(const Size& visibleDimension)
{
    if(visibleDimension == m_visibleDimension)
        return;
    // Odd sides give the view a middle tile for the camera. Together with the next check, the
    // smallest accepted side is 3.
    if(!isOdd(visibleDimension.width()) || !isOdd(visibleDimension.height())) {
        logTraceError("visible dimension must be odd");
        return;
    }
    if(visibleDimension.width() <= 2 || visibleDimension.height() <= 2) {
        logTraceError("reach max zoom in");
        return;
    }
    updateGeometry(visibleDimension, m_optimizedSize);
}

void MapView::setFixedTileScale(int scale)
{
    if(scale == m_fixedTileScale)
        return;
    m_fixedTileScale = scale;
    updateGeometry(m_visibleDimension, m_optimizedSize);
}

// Turning it off keeps the current mode and floors; turning it on recalculates them at once.
void MapView::setAutoViewMode(bool enable)
{
    m_autoViewMode = enable;
    if(enable)
        updateGeometry(m_visibleDimension, m_optimizedSize);
}

void MapView::setViewMode(ViewMode viewMode)
{
    m_viewMode = viewMode;
    requestVisibleCacheUpdate();
}

void MapView::setMultifloor(bool enable)
{
    m_multifloor = enable;
    requestVisibleCacheUpdate();
}

void MapView::setAnimated(bool animated)
{
    m_animated = animated;
    requestVisibleCacheUpdate();
}

void MapView::setDrawFlags(int flags)
{
    m_drawFlags = flags;
    requestVisibleCacheUpdate();
}

void MapView::setDrawLights(bool enable)
{
    if(enable == (m_lightView != nullptr))
        return;
    m_lightView = enable ? LightViewPtr(new LightView) : nullptr;
}

void MapView::setAddLightMethod(bool add)
{
    // The mode is not remembered without a light view, so call this after setDrawLights(true).
    if(m_lightView)
        m_lightView->setBlendMode(add ? LightView::AdditiveBlending : LightView::BrightestBlending);
}

void MapView::lockVisibleFloor(int floor)
{
    m_lockedFirstVisibleFloor = floor;
    requestVisibleCacheUpdate();
}

void MapView::unlockVisibleFloor()
{
    m_lockedFirstVisibleFloor = -1;
    requestVisibleCacheUpdate();
}

void MapView::setSmooth(bool smooth)
{
    if(smooth == m_smooth)
        return;
    m_smooth = smooth;
    m_framebuffer->setSmooth(smooth);
    // The buffer may have no texture yet; an existing one has to be switched as well.
    if(const TexturePtr& texture = m_framebuffer->getTexture())
        texture->setSmooth(smooth);
}

// With a null creature the view falls back to the custom camera position.
void MapView::followCreature(const CreaturePtr& creature)
{
    m_follow = true;
    m_followingCreature = creature;
    requestVisibleCacheUpdate();
}

void MapView::setCameraPosition(const Position& pos)
{
    m_customCameraPosition = pos;
    // The creature pointer is kept, so getFollowingCreature can still return it while
    // isFollowingCreature is false.
    m_follow = false;
    requestVisibleCacheUpdate();
}

Position MapView::getCameraPosition()
{
    if(isFollowingCreature())
        return m_followingCreature->getPosition();
    return m_customCameraPosition;
}

void MapView::movePixels(int dx, int dy)
{
    // Whole tiles move the camera and the rest waits for the next call: an offset of 20 plus 50
    // makes 70, which is 2 tiles and 6 left over. Division truncates toward zero, so -40 gives -1
    // tile and -8.
    m_moveOffset += Point(dx, dy);
    const int tilesX = std::abs(m_moveOffset.x) >= 32 ? m_moveOffset.x / 32 : 0;
    const int tilesY = std::abs(m_moveOffset.y) >= 32 ? m_moveOffset.y / 32 : 0;
    m_moveOffset = Point(m_moveOffset.x - tilesX * 32, m_moveOffset.y - tilesY * 32);
    if(tilesX == 0 && tilesY == 0)
        return;
    m_customCameraPosition = m_customCameraPosition.translated(tilesX, tilesY);
    requestVisibleCacheUpdate();
}

// The position is ignored. Raising a flag makes many tile changes before the next pass cost one
// rebuild.
void MapView::onTileUpdate(const Position&)
{
    requestVisibleCacheUpdate();
}

void MapView::onMapCenterChange(const Position&)
{
    requestVisibleCacheUpdate();
}

bool MapView::isSmoothFollowing()
{
    return isFollowingCreature() && m_followingCreature->isFreeMotion();
}
