#include <client/placeholders/placeholdermap.h>

#include <client/placeholders/placeholdertile.h>

PlaceholderMap g_map;

TilePtr PlaceholderMap::getTile(const Position& position) const
{
    const auto it = m_tiles.find(position);
    return it == m_tiles.end() ? nullptr : it->second;
}
