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

// Stands in for the minimap until it exists: the map hands it every tile update after the
// views. Tests listen through the hook.
namespace PlaceholderMinimap {

using Listener = std::function<void(const Position&, const TilePtr&)>;

inline Listener& listener()
{
    static Listener s_listener;
    return s_listener;
}

inline void updateTile(const Position& pos, const TilePtr& tile)
{
    if(listener())
        listener()(pos, tile);
}

} // namespace PlaceholderMinimap
