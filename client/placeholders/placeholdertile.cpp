/*
 * Finds things by their index in the stack and keeps walking creatures in a separate list.
 */
#include <client/placeholders/placeholdertile.h>

#include <algorithm>

#include <client/objects/creature.h>

// Defined here because the header only forward-declares Creature, whose full type is included
// above.
Tile::Tile() = default;

Tile::~Tile() = default;

int Tile::getThingStackPos(const ThingPtr& thing) const
{
    for(size_t i = 0; i < m_things.size(); ++i) {
        if(m_things[i] == thing)
            return static_cast<int>(i);
    }
    return -1;
}

void Tile::addWalkingCreature(const CreaturePtr& creature)
{
    // A creature added twice is listed twice, and each removal takes out one entry.
    m_walkingCreatures.push_back(creature);
}

void Tile::removeWalkingCreature(const CreaturePtr& creature)
{
    const auto it = std::find(m_walkingCreatures.begin(), m_walkingCreatures.end(), creature);
    if(it != m_walkingCreatures.end())
        m_walkingCreatures.erase(it);
}
