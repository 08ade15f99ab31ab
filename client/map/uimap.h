#pragma once

#include <client/map/mapview.h>
#include <client/map/tile.h>
#include <client/objects/item.h>
#include <framework/ui/uiwidget.h>

class UIMap;
using UIMapPtr = stdext::shared_object_ptr<UIMap>;

// The widget that shows the game world. It owns one map view, registered with g_map for the
// widget's whole life, keeps the view's zoom and aspect ratio in step with its own size, draws
// the view into a map rect centred in its padding rect and turns widget points into map
// positions, tiles and creatures. The view draws in the background pane, under a transparent
// hole in the foreground pane.
class UIMap : public UIWidget
{
public:
    static constexpr int kDefaultMaxZoomIn = 3;
    static constexpr int kDefaultMaxZoomOut = 513;

    UIMap();
    ~UIMap() override;

    void drawSelf(Fw::DrawPane drawPane) override;

    // Zoom: the visible height asked of the view.
    bool setZoom(int zoom);
    bool zoomIn();
    bool zoomOut();
    void setMaxZoomIn(int maxZoomIn) { m_maxZoomIn = maxZoomIn; }
    void setMaxZoomOut(int maxZoomOut) { m_maxZoomOut = maxZoomOut; }
    int getMaxZoomIn() const { return m_maxZoomIn; }
    int getMaxZoomOut() const { return m_maxZoomOut; }
    int getZoom() const { return m_zoom; }
    float getAspectRatio() const { return m_aspectRatio; }
    const Rect& getMapRect() const { return m_mapRect; }

    void setVisibleDimension(const Size& visibleDimension);
    void setKeepAspectRatio(bool enable);
    void setLimitVisibleRange(bool enable);
    bool isKeepAspectRatioEnabled() const { return m_keepAspectRatio; }
    bool isLimitVisibleRangeEnabled() const { return m_limitVisibleRange; }

    // The view's settings.
    void movePixels(int x, int y) { m_mapView->movePixels(x, y); }
    void followCreature(const CreaturePtr& creature) { m_mapView->followCreature(creature); }
    void setCameraPosition(const Position& pos) { m_mapView->setCameraPosition(pos); }
    void setMultifloor(bool enable) { m_mapView->setMultifloor(enable); }
    void lockVisibleFloor(int floor) { m_mapView->lockVisibleFloor(floor); }
    void unlockVisibleFloor() { m_mapView->unlockVisibleFloor(); }
    void setViewMode(MapView::ViewMode viewMode) { m_mapView->setViewMode(viewMode); }
    void setAutoViewMode(bool enable) { m_mapView->setAutoViewMode(enable); }
    void setDrawFlags(Qzc::DrawFlags flags) { m_mapView->setDrawFlags(flags); }
    void setDrawTexts(bool enable) { m_mapView->setDrawTexts(enable); }
    void setDrawNames(bool enable) { m_mapView->setDrawNames(enable); }
    void setDrawHealthBars(bool enable) { m_mapView->setDrawHealthBars(enable); }
    void setDrawLights(bool enable) { m_mapView->setDrawLights(enable); }
    void setDrawManaBar(bool enable) { m_mapView->setDrawManaBar(enable); }
    void setAnimated(bool animated) { m_mapView->setAnimated(animated); }
    // The view takes the two times the other way round.
    void setMapShader(const PainterShaderProgramPtr& shader, float fadeOut, float fadeIn)
    {
        m_mapView->setMapShader(shader, fadeIn, fadeOut);
    }
    void setMinimumAmbientLight(float intensity) { m_mapView->setMinimumAmbientLight(intensity); }
    void setAddLightMethod(bool add) { m_mapView->setAddLightMethod(add); }

    bool isMultifloor() const { return m_mapView->isMultifloor(); }
    bool isAutoViewModeEnabled() const { return m_mapView->isAutoViewMode(); }
    bool isDrawingTexts() const { return m_mapView->isDrawingTexts(); }
    bool isDrawingNames() const { return m_mapView->isDrawingNames(); }
    bool isDrawingHealthBars() const { return m_mapView->isDrawingHealthBars(); }
    bool isDrawingLights() const { return m_mapView->isDrawingLights(); }
    bool isDrawingManaBar() const { return m_mapView->isDrawingManaBar(); }
    bool isAnimating() const { return m_mapView->isAnimating(); }
    Size getVisibleDimension() const { return m_mapView->getVisibleDimension(); }
    MapView::ViewMode getViewMode() const { return m_mapView->getViewMode(); }
    CreaturePtr getFollowingCreature() const { return m_mapView->getFollowingCreature(); }
    Qzc::DrawFlags getDrawFlags() const { return static_cast<Qzc::DrawFlags>(m_mapView->getDrawFlags()); }
    Position getCameraPosition() const { return m_mapView->getCameraPosition(); }
    PainterShaderProgramPtr getMapShader() const { return m_mapView->getMapShader(); }
    float getMinimumAmbientLight() const { return m_mapView->getMinimumAmbientLight(); }
    const MapViewPtr& getMapView() const { return m_mapView; }

    // Widget points: outside the map rect they name no position, tile or creature.
    Position getPosition(const Point& point);
    TilePtr getTile(const Point& point);
    bool isCreatureInView(const CreaturePtr& creature);
    bool useProjectile(const ItemPtr& item, const Point& point);
    bool castAbility(int slot, const Point& point);

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;

private:
    void updateMapSize();
    void updateVisibleDimension();
    // The world point, in 1/32 tile, of a widget point inside the map rect.
    PointF worldPoint(const Point& point);

    MapViewPtr m_mapView;
    Rect m_mapRect;
    int m_zoom = 0;
    float m_aspectRatio = 1.0f;
    bool m_keepAspectRatio = true;
    bool m_limitVisibleRange = false;
    int m_maxZoomIn = kDefaultMaxZoomIn;
    int m_maxZoomOut = kDefaultMaxZoomOut;
};
