#pragma once

#include <functional>
#include <unordered_map>

#include <client/map/position.h>
#include <client/placeholders/placeholdertile.h>

// Stands in for g_map until the map lands: tiles by position, made on demand, and the notice
// that a tile must be drawn again (tests observe it).
class PlaceholderMap
{
public:
    // Null off the map or where no tile was made.
    TilePtr getTile(const Position& position) const;
    TilePtr getOrCreateTile(const Position& position);
    void notifyTileUpdate(const Position& position);
    void clean() { m_tiles.clear(); }

    using TileUpdateHook = std::function<void(const Position&)>;
    void setTileUpdateHook(TileUpdateHook hook) { m_tileUpdateHook = std::move(hook); }

private:
    std::unordered_map<Position, TilePtr> m_tiles;
    TileUpdateHook m_tileUpdateHook;
};

extern PlaceholderMap g_map;
