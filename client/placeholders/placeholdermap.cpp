#include <client/placeholders/placeholdermap.h>

Map g_map;

TilePtr Map::getTile(const Position& position) const
{
    const auto it = m_tiles.find(position);
    return it == m_tiles.end() ? nullptr : it->second;
}

TilePtr Map::getOrCreateTile(const Position& position)
{
    if(!position.isOnMap())
        return nullptr;
    TilePtr& tile = m_tiles[position];
    if(!tile)
        tile = TilePtr(new Tile(position));
    return tile;
}

void Map::notifyTileUpdate(const Position& position)
{
    if(m_tileUpdateHook)
        m_tileUpdateHook(position);
}
