#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include <client/map/position.h>
#include <client/objects/thing.h>

/// Stands in for g_map until the map exists: the tiles a test puts or a walking creature has
/// made, and the notice that a tile must be drawn again (tests observe it).
class PlaceholderMap
{
public:
    // Null where no tile was put.
    TilePtr getTile(const Position& position) const;
    void setTile(const Position& position, const TilePtr& tile) { m_tiles[position] = tile; }
    // Null off the map.
    TilePtr getOrCreateTile(const Position& position);
    void notifyTileUpdate(const Position& position);
    void clean()
    {
        m_tiles.clear();
        m_placedThings.clear();
    }

    // Records the thing as put at the position, in call order (tests observe it).
    struct PlacedThing
    {
        ThingPtr thing;
        Position position;
        int stackPos;
    };
    void addThing(const ThingPtr& thing, const Position& position, int stackPos = -1)
    {
        m_placedThings.push_back({thing, position, stackPos});
    }
    const std::vector<PlacedThing>& getPlacedThings() const { return m_placedThings; }

    using TileUpdateHook = std::function<void(const Position&)>;
    void setTileUpdateHook(TileUpdateHook hook) { m_tileUpdateHook = std::move(hook); }

private:
    std::unordered_map<Position, TilePtr> m_tiles;
    TileUpdateHook m_tileUpdateHook;
    std::vector<PlacedThing> m_placedThings;
};

extern PlaceholderMap g_map;
