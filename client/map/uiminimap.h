#pragma once

#include <client/map/position.h>
#include <client/map/uimapanchorlayout.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/ui/uiwidget.h>

class UIMinimap;
using UIMinimapPtr = stdext::shared_object_ptr<UIMinimap>;

// Shows g_minimap around a camera position at a power-of-two scale and converts between map
// positions and points of the widget. Its layout anchors children to map positions as well as
// to widgets; every zoom and camera change updates it, so anchored markers follow.
class UIMinimap : public UIWidget
{
public:
    static constexpr int kDefaultMinZoom = -5;
    static constexpr int kDefaultMaxZoom = 5;

    UIMinimap();

    void drawSelf(Fw::DrawPane drawPane) override;

    bool zoomIn() { return setZoom(m_zoom + 1); }
    bool zoomOut() { return setZoom(m_zoom - 1); }
    // Refused outside the limits; the same zoom again is accepted without an event.
    bool setZoom(int zoom);
    void setMinZoom(int minZoom) { m_minZoom = minZoom; }
    void setMaxZoom(int maxZoom) { m_maxZoom = maxZoom; }
    // Raises onCameraPositionChange also when the position stays the same.
    void setCameraPosition(const Position& position);
    bool floorUp() { return changeFloor(-1); }
    bool floorDown() { return changeFloor(1); }

    int getZoom() const { return m_zoom; }
    float getScale() const { return m_scale; }
    int getMinZoom() const { return m_minZoom; }
    int getMaxZoom() const { return m_maxZoom; }
    const Position& getCameraPosition() const { return m_cameraPosition; }

    Point getTilePoint(const Position& pos);
    Rect getTileRect(const Position& pos);
    Position getTilePosition(const Point& point);

    void anchorPosition(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, const Position& hookedPosition,
                        Fw::AnchorEdge hookedEdge);
    void fillPosition(const UIWidgetPtr& widget, const Position& position);
    void centerInPosition(const UIWidgetPtr& widget, const Position& position);

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;
    virtual void onZoomChange(int zoom, int oldZoom);
    virtual void onCameraPositionChange(const Position& position, const Position& oldPosition);

private:
    bool changeFloor(int step);
    // The map anchor layout; null when a style gave the widget another layout.
    UIMapAnchorLayoutPtr getMapLayout() const;

    Position m_cameraPosition;
    float m_scale = 1.0f;
    int m_zoom = 0;
    int m_minZoom = kDefaultMinZoom;
    int m_maxZoom = kDefaultMaxZoom;
};
