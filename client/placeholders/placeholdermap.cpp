/*
 * Looks tiles up by position, creates them on demand and passes update notices to an optional
 * hook.
 */
#include <client/placeholders/placeholdermap.h>

#include <client/placeholders/placeholdertile.h>

PlaceholderMap g_map;

TilePtr PlaceholderMap::getTile(const Position& position) const
{
    const auto it = m_tiles.find(position);
    return it == m_tiles.end() ? nullptr : it->second;
}

TilePtr PlaceholderMap::getOrCreateTile(const Position& position)
{
    if(!position.isOnMap())
        return nullptr;
    // A new position gets a null entry first; the reference then lets the new tile fill it in
    // place.
    TilePtr& tile = m_tiles[position];
    if(!tile)
        tile = TilePtr(new Tile);
    return tile;
}

void PlaceholderMap::notifyTileUpdate(const Position& position)
{
    // Calling an empty std::function would throw.
    if(m_tileUpdateHook)
        m_tileUpdateHook(position);
}
