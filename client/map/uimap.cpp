/*
 * Turns a zoom and an aspect ratio into a map rect and a visible size for the view, and widget
 * points into targets in the world. A change of zoom goes through updateVisibleDimension, a change
 * of geometry through updateMapSize. The first calls the second only while the aspect ratio is
 * kept, the second calls the first only while it is not, so the two cannot loop. worldPoint and
 * getPosition subtract the map rect's corner, because the view counts from there.
 */
#include <client/map/uimap.h>

#include <cmath>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/placeholders/placeholdermapgame.h>
#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>

namespace {

// The ability target modes that cast from a point of the map.
constexpr int kMonsterTarget = 1;
constexpr int kGroundTarget = 2;
constexpr int kPlayerTarget = 5;

// Raises an even number to the next odd one, 10 to 11, so that the visible area has a middle row
// and column.
int madeOdd(int value)
{
    return value % 2 == 0 ? value + 1 : value;
}

} // namespace

UIMap::UIMap()
{
    setDraggable(true);
    m_mapView = MapViewPtr(new MapView);
    // One pixel rather than an empty rect, so its sides can be divided before the first geometry
    // change.
    m_mapRect = Rect(0, 0, 1, 1);
    const Size visible = m_mapView->getVisibleDimension();
    m_zoom = visible.height();
    m_aspectRatio = static_cast<float>(visible.width()) / static_cast<float>(visible.height());
    g_map.addMapView(m_mapView);
}

UIMap::~UIMap()
{
    g_map.removeMapView(m_mapView);
}

void UIMap::drawSelf(Fw::DrawPane drawPane)
{
    UIWidget::drawSelf(drawPane);
    if(drawPane & Fw::ForegroundPane) {
        g_painter->setColor(Color::black);
        g_painter->drawBoundingRect(m_mapRect.expanded(1), 1);
        // A pass that draws both panes needs no hole, since the background part below then draws
        // the map over the same rect. Replace mode is required because blending a fully
        // transparent colour would leave the pixels as they were.
        if(drawPane == Fw::ForegroundPane) {
            // A transparent hole in the cached foreground, so the map below shows through.
            const Painter::CompositionMode mode = g_painter->getCompositionMode();
            g_painter->setCompositionMode(Painter::CompositionReplace);
            g_painter->setColor(Color::alpha);
            g_painter->drawFilledRect(m_mapRect);
            g_painter->setCompositionMode(mode);
        }
    }
    if(drawPane & Fw::BackgroundPane) {
        g_painter->setColor(Color::white);
        m_mapView->draw(m_mapRect);
    }
}

bool UIMap::setZoom(int zoom)
{
    // With the default limits 600 becomes 513 and 1 becomes 3.
    m_zoom = std::max(std::min(zoom, m_maxZoomOut), m_maxZoomIn);
    updateVisibleDimension();
    return false;
}

bool UIMap::zoomIn()
{
    // Steps of two, then one when the limit is nearer: with limit 3, zoom 6 goes to 4, then to 3,
    // and the next call returns false.
    if(m_zoom - 2 >= m_maxZoomIn)
        m_zoom -= 2;
    else if(m_zoom - 1 >= m_maxZoomIn)
        m_zoom -= 1;
    else
        return false;
    updateVisibleDimension();
    return true;
}

bool UIMap::zoomOut()
{
    if(m_zoom + 2 <= m_maxZoomOut)
        m_zoom += 2;
    else if(m_zoom + 1 <= m_maxZoomOut)
        m_zoom += 1;
    else
        return false;
    updateVisibleDimension();
    return true;
}

void UIMap::setVisibleDimension(const Size& visibleDimension)
{
    // m_zoom stays as it is, so the next zoom change replaces this size with one computed from
    // zoom and ratio.
    m_mapView->setVisibleDimension(visibleDimension);
    // A side of 0 or less would make the ratio infinite or not a number; the view refuses
    // such a size anyway.
    if(visibleDimension.width() > 0 && visibleDimension.height() > 0)
        m_aspectRatio = static_cast<float>(visibleDimension.width()) / static_cast<float>(visibleDimension.height());
    if(m_keepAspectRatio)
        updateMapSize();
}

void UIMap::setKeepAspectRatio(bool enable)
{
    m_keepAspectRatio = enable;
    // The shape the view has now becomes the ratio to keep, and has to be stored before
    // updateMapSize uses it.
    const Size visible = m_mapView->getVisibleDimension();
    if(enable && visible.height() > 0)
        m_aspectRatio = static_cast<float>(visible.width()) / static_cast<float>(visible.height());
    updateMapSize();
}

void UIMap::setLimitVisibleRange(bool enable)
{
    m_limitVisibleRange = enable;
    updateVisibleDimension();
}

void UIMap::updateMapSize()
{
    const Rect padding = getPaddingRect();
    const Point center((padding.left() + padding.right()) / 2, (padding.top() + padding.bottom()) / 2);
    // Two pixels less than the padding rect, which leaves room for the black line around the map.
    const int availableWidth = padding.right() - padding.left() - 1;
    const int availableHeight = padding.bottom() - padding.top() - 1;
    Size size(availableWidth, availableHeight);
    if(m_keepAspectRatio) {
        const int visibleWidth = static_cast<int>(static_cast<float>(m_zoom) * m_aspectRatio);
        if(visibleWidth != 0 && m_zoom != 0) {
            // Finds the largest rect of the kept ratio that fits. With zoom 10 and ratio 1.5 the
            // visible width is 15: an area of 600 by 300 needs 15 * 300 / 10 = 450 and gives 450
            // by 300, while 300 by 300 is too narrow and gives 300 by 10 * 300 / 15 = 200.
            const int neededWidth = visibleWidth * availableHeight / m_zoom;
            if(availableWidth < neededWidth)
                size = Size(availableWidth, m_zoom * availableWidth / visibleWidth);
            else
                size = Size(neededWidth, availableHeight);
        }
    }
    m_mapRect = Rect(Point(center.x - (size.width() - 1) / 2, center.y - (size.height() - 1) / 2), size);
    m_mapView->setOptimizedSize(size);
    if(!m_keepAspectRatio)
        updateVisibleDimension();
}

void UIMap::updateVisibleDimension()
{
    float ratio = m_aspectRatio;
    // With neither restriction the view takes the shape of the map rect: 600 by 300 gives ratio 2,
    // so zoom 10 asks for 20 by 10, made odd as 21 by 11.
    if(!m_limitVisibleRange && m_mapRect.isValid() && !m_keepAspectRatio)
        ratio = static_cast<float>(m_mapRect.width()) / static_cast<float>(m_mapRect.height());
    const int height = madeOdd(m_zoom);
    const int width = madeOdd(static_cast<int>(static_cast<float>(m_zoom) * ratio));
    m_mapView->setVisibleDimension(Size(width, height));
    if(m_keepAspectRatio)
        updateMapSize();
}

PointF UIMap::worldPoint(const Point& point)
{
    return m_mapView->pointToWorld(point - m_mapRect.topLeft(), m_mapRect.size());
}

Position UIMap::getPosition(const Point& point)
{
    if(!m_mapRect.contains(point))
        return Position();
    return m_mapView->getPosition(point - m_mapRect.topLeft(), m_mapRect.size());
}

TilePtr UIMap::getTile(const Point& point)
{
    Position pos = getPosition(point);
    if(!pos.isValid())
        return nullptr;

    // From the top visible floor down, along the tiles that cover each other at the point.
    const int topFloor = m_mapView->getCachedFirstVisibleFloor();
    // The start moves one tile along x and y for each floor upwards: from (100, 100, 7) with top
    // floor 5 it is (102, 102, 5). The first clickable tile on the way down wins.
    const int steps = pos.z - topFloor;
    const Position top = pos.translated(steps, steps, static_cast<int16_t>(-steps));
    if(top.isOnMap())
        pos = top;
    for(int floor = topFloor; floor <= m_mapView->getCachedLastVisibleFloor(); ++floor) {
        const TilePtr& tile = g_map.getTile(pos);
        if(tile && tile->isClickable())
            return tile;
        pos.oneFloorDown();
    }
    return nullptr;
}

bool UIMap::isCreatureInView(const CreaturePtr& creature)
{
    if(isHidden() || !creature || creature->isRemoved() || !creature->canBeSeen() || !m_mapRect.isValid())
        return false;
    const Position pos = creature->getPosition();
    if(pos.z != getCameraPosition().z || g_map.isCovered(pos, m_mapView->getCachedFirstVisibleFloor()))
        return false;
    const Size size = m_mapRect.size();
    const PointF a = m_mapView->pointToWorld(Point(0, 0), size);
    const PointF b = m_mapView->pointToWorld(Point(size.width(), size.height()), size);
    // The middle of the creature's tile decides, 3216 for tile 100. The left and top edges count
    // as inside, the right and bottom ones do not.
    const float mx = static_cast<float>(pos.x) * 32.0f + 16.0f;
    const float my = static_cast<float>(pos.y) * 32.0f + 16.0f;
    return a.x <= mx && mx < b.x && a.y <= my && my < b.y;
}

bool UIMap::useProjectile(const ItemPtr& item, const Point& point)
{
    if(!m_mapRect.contains(point))
        return false;
    // The aim goes in 1/256 of the world point's unit, 1/8192 tile.
    const PointF world = worldPoint(point);
    return PlaceholderMapGame::useProjectile(item, std::llround(256.0 * world.x), std::llround(256.0 * world.y),
                                             getCameraPosition().z);
}

bool UIMap::castAbility(int slot, const Point& point)
{
    if(!m_mapRect.contains(point))
        return false;
    const int mode = g_game.getAbilityMode(slot);
    if(mode == kGroundTarget) {
        const PointF world = worldPoint(point);
        // Tiles as 16-bit values, through int: a negative float does not convert to unsigned.
        const auto tile = [](float coordinate) {
            // Floor comes before the cast, which would cut toward zero: coordinate -1 gives tile
            // -1, stored as 65535, instead of tile 0.
            return static_cast<uint16>(static_cast<int>(std::floor(coordinate / 32.0f)));
        };
        const Position pos(tile(world.x), tile(world.y), getCameraPosition().z);
        return g_game.castGroundAbility(slot, pos);
    }
    if(mode == kMonsterTarget || mode == kPlayerTarget)
        return g_game.castAbility(slot, m_mapView->getCreatureAt(point, mode == kPlayerTarget));
    return false;
}

void UIMap::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "multifloor")
            setMultifloor(node->value<bool>());
        else if(node->tag() == "auto-view-mode")
            setAutoViewMode(node->value<bool>());
        else if(node->tag() == "draw-texts")
            setDrawTexts(node->value<bool>());
        else if(node->tag() == "draw-lights")
            setDrawLights(node->value<bool>());
        else if(node->tag() == "animated")
            setAnimated(node->value<bool>());
    }
}

void UIMap::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    UIWidget::onGeometryChange(oldRect, newRect);
    // The map rect is derived from the padding rect, so it has to be computed again when the
    // widget moves or changes size.
    updateMapSize();
}
