#pragma once

#include <functional>

#include <client/map/position.h>
#include <framework/lua/luaobject.h>

class Tile;
using TilePtr = stdext::shared_object_ptr<Tile>;

// Stands in for the map view until it exists: what the map tells the views that draw it.
// Tests register their own views to see the announcements.
class MapView : public LuaObject
{
public:
    virtual void onTileUpdate(const Position& pos) {}
    virtual void onMapCenterChange() {}
};
using MapViewPtr = stdext::shared_object_ptr<MapView>;
