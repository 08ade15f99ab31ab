/*
 * Wraps the arena's use of MapView in free functions: one builds and registers the view, the
 * others set what it follows, draw it and convert points through it. Following and drawing do
 * nothing when the view is null.
 */
#include <client/arena/arenaclientmapview.h>

#include <client/arena/arenaclient.h>

MapViewPtr arenaCreateView()
{
    MapViewPtr view(new MapView);
    g_map.addMapView(view);
    view->setVisibleDimension(Size(19, 15));
    view->setMultifloor(false);
    view->setDrawLights(false);
    view->setDrawNames(true);
    view->setDrawHealthBars(true);
    view->setMinimumAmbientLight(1.0f);
    MapView::setOverheadLayer(&ArenaClient::drawOverheadLayer);
    return view;
}

void arenaViewFollow(const MapViewPtr& view, const CreaturePtr& creature)
{
    if(view)
        view->followCreature(creature);
}

void arenaDrawView(const MapViewPtr& view, const Rect& dest, int pixelScale, bool smooth)
{
    if(!view)
        return;
    view->setFixedTileScale(pixelScale);
    view->setSmooth(smooth);
    view->draw(dest);
}

PointF arenaViewMapToScreen(const MapViewPtr& view, const PointF& mapPoint, const Rect& rect)
{
    // Without a view the point comes back unchanged, still in map units.
    return view ? view->mapToScreenPoint(mapPoint, rect) : mapPoint;
}

bool arenaNearestSamplerBound()
{
    return MapView::isNearestSamplerBound();
}

void arenaBindNearestSampler(bool bind)
{
    MapView::bindNearestSampler(bind);
}
