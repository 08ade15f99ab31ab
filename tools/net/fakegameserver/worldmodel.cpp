/*
 * Keeps a stack of things per tile and the creature details per id, joined only by the id in a
 * stack entry. Additions go on top of a stack. Lookups return references or pointers into the
 * maps, so they should not be held across changes.
 */
#include <tools/net/fakegameserver/worldmodel.h>

#include <algorithm>

namespace fgs {

void WorldModel::addItem(const WorldPosition& position, const WorldItem& item)
{
    WorldThing thing;
    thing.item = item;
    m_tiles[position].push_back(thing);
}

void WorldModel::addCreature(const WorldPosition& position, const WorldCreature& creature)
{
    m_creatures[creature.id] = creature;
    WorldThing thing;
    thing.creatureId = creature.id;
    m_tiles[position].push_back(thing);
}

// Searches tile by tile and does nothing when the id is nowhere. Items carry creature id 0, so 0
// must not be passed.
void WorldModel::moveCreature(uint32_t id, const WorldPosition& to)
{
    for(auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        auto& stack = it->second;
        const auto found =
            std::find_if(stack.begin(), stack.end(), [id](const WorldThing& thing) { return thing.creatureId == id; });
        if(found == stack.end())
            continue;
        // Copied because the erase invalidates the iterator. A tile left empty is dropped, so the
        // map holds only occupied tiles.
        const WorldThing moved = *found;
        stack.erase(found);
        if(stack.empty())
            m_tiles.erase(it);
        m_tiles[to].push_back(moved);
        return;
    }
}

void WorldModel::turnCreature(uint32_t id, uint8_t direction)
{
    const auto it = m_creatures.find(id);
    if(it != m_creatures.end())
        it->second.direction = direction;
}

const std::vector<WorldThing>& WorldModel::tile(const WorldPosition& position) const
{
    static const std::vector<WorldThing> empty;
    const auto it = m_tiles.find(position);
    return it == m_tiles.end() ? empty : it->second;
}

const WorldCreature* WorldModel::creature(uint32_t id) const
{
    const auto it = m_creatures.find(id);
    return it == m_creatures.end() ? nullptr : &it->second;
}

} // namespace fgs
