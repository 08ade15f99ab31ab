#pragma once

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

#include <client/map/position.h>
#include <client/objects/thing.h>
#include <client/placeholders/placeholdertile.h>

/// Stands in for g_map until the map exists: the tiles a test puts or a walking creature has
/// made, the notice that a tile must be drawn again (tests observe it), and the placing and
/// removal of things that take themselves off the map: missiles go to their floor's list,
/// everything else to one list of placed things (no stacking, no merging).
class PlaceholderMap
{
public:
    static constexpr int kFloors = 16;

    // Null where no tile was put.
    TilePtr getTile(const Position& position) const;
    void setTile(const Position& position, const TilePtr& tile) { m_tiles[position] = tile; }
    // Null off the map.
    TilePtr getOrCreateTile(const Position& position);
    void notifyTileUpdate(const Position& position);

    // Sets the position and calls onAppear; a missile off the 16 floors is not kept.
    void addThing(const ThingPtr& thing, const Position& pos, int stackPos = -1);
    // False when the thing was not placed.
    bool removeThing(const ThingPtr& thing);
    const std::vector<ThingPtr>& getFloorMissiles(int z) const { return m_floorMissiles[z]; }
    const std::vector<ThingPtr>& getPlacedThings() const { return m_things; }

    void clean();

    using TileUpdateHook = std::function<void(const Position&)>;
    void setTileUpdateHook(TileUpdateHook hook) { m_tileUpdateHook = std::move(hook); }

private:
    std::unordered_map<Position, TilePtr> m_tiles;
    TileUpdateHook m_tileUpdateHook;
    std::array<std::vector<ThingPtr>, kFloors> m_floorMissiles;
    std::vector<ThingPtr> m_things;
};

extern PlaceholderMap g_map;
