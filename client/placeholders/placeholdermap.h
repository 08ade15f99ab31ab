#pragma once

#include <unordered_map>

#include <client/map/position.h>
#include <client/objects/thing.h>

/// Stands in for g_map until the map exists: only the tile lookup, over the tiles a test puts.
class PlaceholderMap
{
public:
    // Null where no tile was put.
    TilePtr getTile(const Position& position) const;
    void setTile(const Position& position, const TilePtr& tile) { m_tiles[position] = tile; }
    void clean() { m_tiles.clear(); }

private:
    std::unordered_map<Position, TilePtr> m_tiles;
};

extern PlaceholderMap g_map;
