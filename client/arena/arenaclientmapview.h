#pragma once

#include <client/map/map.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>

class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;

// The arena's use of its map view, kept in one place: the view shows 19 by 15 tiles, follows
// the local actor and is drawn at a whole-number tile scale into the layout's view rectangle.

/// A new view with the arena's settings, registered with g_map.
MapViewPtr arenaCreateView();
void arenaViewFollow(const MapViewPtr& view, const CreaturePtr& creature);
void arenaDrawView(const MapViewPtr& view, const Rect& dest, int pixelScale, bool smooth);
/// A map point (32 units to a tile) placed in a rectangle of the given size.
PointF arenaViewMapToScreen(const MapViewPtr& view, const PointF& mapPoint, const Rect& rect);
bool arenaNearestSamplerBound();
void arenaBindNearestSampler(bool bind);
