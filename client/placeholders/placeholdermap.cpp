#include <client/placeholders/placeholdermap.h>

#include <algorithm>

#include <client/placeholders/placeholdertile.h>

PlaceholderMap g_map;

namespace {

bool eraseFrom(std::vector<ThingPtr>& list, const ThingPtr& thing)
{
    const auto it = std::find(list.begin(), list.end(), thing);
    if(it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

TilePtr PlaceholderMap::getTile(const Position& position) const
{
    const auto it = m_tiles.find(position);
    return it == m_tiles.end() ? nullptr : it->second;
}

TilePtr PlaceholderMap::getOrCreateTile(const Position& position)
{
    if(!position.isOnMap())
        return nullptr;
    TilePtr& tile = m_tiles[position];
    if(!tile)
        tile = TilePtr(new Tile);
    return tile;
}

void PlaceholderMap::notifyTileUpdate(const Position& position)
{
    if(m_tileUpdateHook)
        m_tileUpdateHook(position);
}

void PlaceholderMap::addThing(const ThingPtr& thing, const Position& pos, int stackPos)
{
    if(!thing)
        return;
    if(thing->isMissile()) {
        if(pos.z >= 0 && pos.z < kFloors)
            m_floorMissiles[pos.z].push_back(thing);
    } else {
        m_things.push_back(thing);
    }
    thing->setPosition(pos);
    thing->onAppear();
}

bool PlaceholderMap::removeThing(const ThingPtr& thing)
{
    if(!thing)
        return false;
    if(thing->isMissile()) {
        const int z = thing->getPosition().z;
        return z >= 0 && z < kFloors && eraseFrom(m_floorMissiles[z], thing);
    }
    return eraseFrom(m_things, thing);
}

void PlaceholderMap::clean()
{
    m_tiles.clear();
    for(auto& missiles : m_floorMissiles)
        missiles.clear();
    m_things.clear();
}
