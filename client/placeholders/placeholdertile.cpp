#include <client/placeholders/placeholdertile.h>

#include <algorithm>

#include <client/objects/creature.h>

Tile::Tile() = default;

Tile::~Tile() = default;

void Tile::addWalkingCreature(const CreaturePtr& creature)
{
    m_walkingCreatures.push_back(creature);
}

void Tile::removeWalkingCreature(const CreaturePtr& creature)
{
    const auto it = std::find(m_walkingCreatures.begin(), m_walkingCreatures.end(), creature);
    if(it != m_walkingCreatures.end())
        m_walkingCreatures.erase(it);
}
