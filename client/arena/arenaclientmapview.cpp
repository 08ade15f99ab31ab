#include <client/arena/arenaclientmapview.h>

MapViewPtr arenaCreateView()
{
    MapViewPtr view(new MapView);
    g_map.addMapView(view);
    return view;
}

void arenaViewFollow(const MapViewPtr& view, const CreaturePtr& creature) {}

void arenaDrawView(const MapViewPtr& view, const Rect& dest, int pixelScale, bool smooth) {}

PointF arenaViewMapToScreen(const MapViewPtr& view, const PointF& mapPoint, const Rect& rect)
{
    return mapPoint;
}

bool arenaNearestSamplerBound()
{
    return false;
}

void arenaBindNearestSampler(bool bind) {}
