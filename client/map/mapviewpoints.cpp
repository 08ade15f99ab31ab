/*
 * Converts between screen points, the frame buffer, world pixels and tiles, and finds the creature
 * under a point. calcFramebufferSource() is the common base: it decides which part of the frame
 * buffer is shown, and draw() uses it as well, so that picking agrees with the picture. The
 * subpixel shift is worked out separately and applied only by screenToMapPoint() and
 * mapToScreenPoint(). getCreatureAt() works differently and reads the hit boxes left by the last
 * drawn frame.
 */
#include <client/map/mapview.h>

#include <cmath>

#include <client/map/map.h>
#include <client/objects/creature.h>

namespace {

// Guards the divisions by the destination's width and height.
bool hasArea(const Size& size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

// The shown part of the frame buffer: the visible tiles, moved by the camera's offset and then
// cropped evenly to the shape of the destination so that nothing is distorted.
Rect MapView::calcFramebufferSource(const Size& destSize)
{
    const int t = m_tileSize;
    const float s = t / 32.0f;
    // Starting one tile in leaves room for offsets that move the view left or up.
    int left = t;
    int top = t;
    if(isFollowingCreature()) {
        if(m_followingCreature->isFreeMotion()) {
            const PointF& free = m_followingCreature->getFreeMotionOffset();
            // Rounds down for negative offsets too. calcCameraSubpixelOffset() works out the lost
            // fraction with the same floor, so the two must change together.
            left += static_cast<int>(std::floor(free.x * s));
            top += static_cast<int>(std::floor(free.y * s));
        } else {
            const Point& walk = m_followingCreature->getWalkOffset();
            left += static_cast<int>(walk.x * s);
            top += static_cast<int>(walk.y * s);
        }
    } else {
        left += static_cast<int>(m_moveOffset.x * s);
        top += static_cast<int>(m_moveOffset.y * s);
    }

    int srcW = m_visibleDimension.width() * t;
    int srcH = m_visibleDimension.height() * t;
    if(hasArea(destSize)) {
        // For 15 x 11 tiles of 32 the source is 480 x 352. A destination of 800 x 600 needs a
        // width of 469, so 11 columns go and left moves by 5. At 1600 x 600 the width needed is
        // 938, so the height is cut to 180 instead and top moves by 86.
        const int needW = srcH * destSize.width() / destSize.height();
        if(srcW >= needW) {
            left += (srcW - needW) >> 1;
            srcW = needW;
        } else {
            const int needH = destSize.height() * srcW / destSize.width();
            top += (srcH - needH) >> 1;
            srcH = needH;
        }
    }
    return Rect(left, top, srcW, srcH);
}

// The shift, in frame buffer pixels, that puts the map on whole screen pixels. x and y are where
// the world's origin would fall on the screen; they are rounded and the difference is scaled back.
// With a = 1.5 and x = 10.5 the rounded value is 11 and the shift is -0.5 / 1.5, about -0.33.
PointF MapView::calcCameraSubpixelOffset(const Size& destSize, const Rect& source)
{
    if(!isFollowingCreature() || m_viewMode != NearView || source.isEmpty() || !hasArea(destSize))
        return PointF();
    const Position cam = m_followingCreature->getPosition();
    if(!cam.isValid())
        return PointF();
    const int t = m_tileSize;
    const double s = t / 32.0;
    const double a = static_cast<double>(destSize.width()) / source.width();
    const double b = static_cast<double>(destSize.height()) / source.height();
    const double x =
        (static_cast<double>(m_virtualCenterOffset.x) * t - static_cast<double>(cam.x) * t - source.left()) * a;
    const double y =
        (static_cast<double>(m_virtualCenterOffset.y) * t - static_cast<double>(cam.y) * t - source.top()) * b;
    double fracX = 0;
    double fracY = 0;
    if(m_followingCreature->isFreeMotion()) {
        const PointF& free = m_followingCreature->getFreeMotionOffset();
        // The part that the floor in calcFramebufferSource() dropped: -2.25 was taken as -3, which
        // leaves 0.75.
        fracX = free.x * s - std::floor(free.x * s);
        fracY = free.y * s - std::floor(free.y * s);
    }
    const double rx = std::floor(x - fracX * a + 0.5);
    const double ry = std::floor(y - fracY * b + 0.5);
    return PointF(static_cast<float>((x - rx) / a), static_cast<float>((y - ry) / b));
}

// The tile under a point given relative to the destination's corner, on the camera's floor. An
// invalid camera, an empty destination or a result off the map gives a default Position.
Position MapView::getPosition(const Point& point, const Size& destSize)
{
    const Position cam = getCameraPosition();
    if(!cam.isValid() || !hasArea(destSize))
        return Position();
    const Rect source = calcFramebufferSource(destSize);
    const int fbX = static_cast<int>(static_cast<float>(source.width()) / destSize.width() * point.x) + source.left();
    const int fbY = static_cast<int>(static_cast<float>(source.height()) / destSize.height() * point.y) + source.top();
    const int tileX = fbX / m_tileSize;
    const int tileY = fbY / m_tileSize;
    // The offsets cancel at the camera's tile: with a centre offset of 7 and 18 tiles drawn
    // across, column 9 gives cam.x + 9 + 7 - 18 + 2 = cam.x.
    const int x = cam.x + tileX + m_visibleCenterOffset.x - m_drawDimension.width() + 2;
    const int y = cam.y + tileY + m_visibleCenterOffset.y - m_drawDimension.height() + 2;
    // Has to come before the remainder below, which would keep a negative sign.
    if(x < 0 || y < 0)
        return Position();
    const Position pos(x % 65536, y % 65536, cam.z);
    return pos.isValid() ? pos : Position();
}

// Like getPosition(), but keeps the place within the tile, in units of 32 per tile, and leaves out
// the subpixel shift. It does not test the camera position.
PointF MapView::pointToWorld(const Point& point, const Size& destSize)
{
    if(!hasArea(destSize))
        return PointF();
    const Rect source = calcFramebufferSource(destSize);
    const Position cam = getCameraPosition();
    const double fbX = static_cast<double>(source.width()) * point.x / destSize.width() + source.left();
    const double fbY = static_cast<double>(source.height()) * point.y / destSize.height() + source.top();
    const double x = fbX * 32 / m_tileSize +
                     (static_cast<double>(m_visibleCenterOffset.x) - m_drawDimension.width() + 2 + cam.x) * 32;
    const double y = fbY * 32 / m_tileSize +
                     (static_cast<double>(m_visibleCenterOffset.y) - m_drawDimension.height() + 2 + cam.y) * 32;
    return PointF(static_cast<float>(x), static_cast<float>(y));
}

// Undoes what mapToScreenPoint() does, shift included, but expects a point relative to the
// destination's corner, while that method returns one with the corner added. With tiles of 64, an
// offset of 9 and camera x 100, buffer x 608 gives (608 - 576) / 2 + 3200 = 3216.
PointF MapView::screenToMapPoint(const Point& point, const Size& destSize)
{
    if(!hasArea(destSize))
        return PointF();
    const Rect source = calcFramebufferSource(destSize);
    const PointF sub = calcCameraSubpixelOffset(destSize, source);
    const Position cam = getCameraPosition();
    const double s = m_tileSize / 32.0;
    const double fbX = static_cast<double>(source.width()) * point.x / destSize.width() + source.left() + sub.x;
    const double fbY = static_cast<double>(source.height()) * point.y / destSize.height() + source.top() + sub.y;
    const double x = (fbX - static_cast<double>(m_virtualCenterOffset.x) * m_tileSize) / s + cam.x * 32.0;
    const double y = (fbY - static_cast<double>(m_virtualCenterOffset.y) * m_tileSize) / s + cam.y * 32.0;
    return PointF(static_cast<float>(x), static_cast<float>(y));
}

// Follows the same steps as worldToScreen() but works out source, shift and camera itself, so it
// can be called outside a frame.
PointF MapView::mapToScreenPoint(const PointF& world, const Rect& destRect)
{
    const Size destSize = destRect.size();
    if(!hasArea(destSize))
        return PointF();
    const Rect source = calcFramebufferSource(destSize);
    const PointF sub = calcCameraSubpixelOffset(destSize, source);
    const Position cam = getCameraPosition();
    const double s = m_tileSize / 32.0;
    const double fbX = (world.x - cam.x * 32.0) * s + static_cast<double>(m_virtualCenterOffset.x) * m_tileSize;
    const double fbY = (world.y - cam.y * 32.0) * s + static_cast<double>(m_virtualCenterOffset.y) * m_tileSize;
    const double x = (fbX - sub.x - source.left()) * destSize.width() / source.width() + destRect.left();
    const double y = (fbY - sub.y - source.top()) * destSize.height() / source.height() + destRect.top();
    return PointF(static_cast<float>(x), static_cast<float>(y));
}

CreaturePtr MapView::getCreatureAt(const Point& point, bool allowPlayers)
{
    // Runs backwards because the creature drawn last lies on top. The point has to be in the
    // coordinates of the rectangle given to draw(), since the boxes include its corner.
    for(auto it = m_creatureHitBoxes.rbegin(); it != m_creatureHitBoxes.rend(); ++it) {
        if(!it->rect.contains(point))
            continue;
        const CreaturePtr creature = g_map.getCreatureById(it->creatureId);
        // The boxes date from the last frame, and the creature may have gone since or its id may
        // belong to another object.
        if(!creature || creature->getInstanceSerial() != it->serial || creature->isRemoved())
            continue;
        const bool player = creature->isPlayer();
        if(creature->isInvisible() && !player)
            continue;
        // A creature that does not qualify does not block the point; the search goes on to the
        // boxes beneath it.
        if(creature->isMonster() || (allowPlayers && player))
            return creature;
    }
    return nullptr;
}
