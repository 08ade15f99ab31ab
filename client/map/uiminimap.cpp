/*
 * Shows the minimap around a camera position and lets child widgets be pinned to map positions.
 * Drawing and the conversions between points and positions share one padding rect, camera position
 * and scale, so a point answers for what is drawn there. A change of camera or zoom stores the new
 * value, lays the children out again and then calls the Lua handler, which thus sees the finished
 * state.
 */
#include <client/map/uiminimap.h>

#include <cmath>

#include <client/map/minimap.h>
#include <client/map/positionluacasts.h>
#include <framework/qzml/qzmlnode.h>

UIMinimap::UIMinimap()
{
    setLayout(stdext::make_shared_object<UIMapAnchorLayout>(self()));
}

void UIMinimap::drawSelf(Fw::DrawPane drawPane)
{
    UIWidget::drawSelf(drawPane);
    if(drawPane & Fw::ForegroundPane)
        g_minimap.draw(getPaddingRect(), m_cameraPosition, m_scale, getColor());
}

bool UIMinimap::setZoom(int zoom)
{
    // Tested before the limits, so the present zoom is accepted even if it lies outside them.
    // Other values out of range are refused, not clamped.
    if(zoom == m_zoom)
        return true;
    if(zoom < m_minZoom || zoom > m_maxZoom)
        return false;
    const int oldZoom = m_zoom;
    m_zoom = zoom;
    // The scale is two to the power of the zoom: 2 gives 4, 0 gives 1 and -1 gives 0.5.
    m_scale = std::ldexp(1.0f, zoom);
    updateLayout();
    onZoomChange(zoom, oldZoom);
    return true;
}

void UIMinimap::setCameraPosition(const Position& position)
{
    // Copied before it is overwritten, because the handler gets both positions. An unchanged
    // position is not filtered out and raises the handler too.
    const Position oldPosition = m_cameraPosition;
    m_cameraPosition = position;
    updateLayout();
    onCameraPositionChange(position, oldPosition);
}

bool UIMinimap::changeFloor(int step)
{
    // Computed as int and checked before it is narrowed: from floor 15 a step of 1 gives 16, which
    // returns false and leaves the camera alone.
    const int floor = m_cameraPosition.z + step;
    if(floor < 0 || floor > 15)
        return false;
    setCameraPosition(Position(m_cameraPosition.x, m_cameraPosition.y, static_cast<int16_t>(floor)));
    return true;
}

Point UIMinimap::getTilePoint(const Position& pos)
{
    return Minimap::getTilePoint(pos, getPaddingRect(), m_cameraPosition, m_scale);
}

Rect UIMinimap::getTileRect(const Position& pos)
{
    return Minimap::getTileRect(pos, getPaddingRect(), m_cameraPosition, m_scale);
}

Position UIMinimap::getTilePosition(const Point& point)
{
    return Minimap::getTilePosition(point, getPaddingRect(), m_cameraPosition, m_scale);
}

UIMapAnchorLayoutPtr UIMinimap::getMapLayout() const
{
    // Null when the widget has no layout or one of another kind; the anchor methods below then do
    // nothing.
    return getLayout() ? getLayout()->dynamic_self_cast<UIMapAnchorLayout>() : nullptr;
}

void UIMinimap::anchorPosition(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                               const Position& hookedPosition, Fw::AnchorEdge hookedEdge)
{
    if(const UIMapAnchorLayoutPtr layout = getMapLayout())
        layout->addPositionAnchor(anchoredWidget, anchoredEdge, hookedPosition, hookedEdge);
}

void UIMinimap::fillPosition(const UIWidgetPtr& widget, const Position& position)
{
    if(const UIMapAnchorLayoutPtr layout = getMapLayout())
        layout->fillPosition(widget, position);
}

void UIMinimap::centerInPosition(const UIWidgetPtr& widget, const Position& position)
{
    if(const UIMapAnchorLayoutPtr layout = getMapLayout())
        layout->centerInPosition(widget, position);
}

void UIMinimap::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    // In the style's order: a zoom before the limits is checked against the old ones.
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "zoom")
            setZoom(node->value<int>());
        else if(node->tag() == "max-zoom")
            setMaxZoom(node->value<int>());
        else if(node->tag() == "min-zoom")
            setMinZoom(node->value<int>());
    }
}

void UIMinimap::onZoomChange(int zoom, int oldZoom)
{
    callLuaField("onZoomChange", zoom, oldZoom);
}

void UIMinimap::onCameraPositionChange(const Position& position, const Position& oldPosition)
{
    callLuaField("onCameraPositionChange", position, oldPosition);
}
