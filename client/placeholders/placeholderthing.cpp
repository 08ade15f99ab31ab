/*
 * Gives the base thing the null type of g_things, a position that reports its changes, and a tile
 * looked up in g_map.
 */
#include <client/placeholders/placeholderthing.h>

#include <client/objects/thingtypemanager.h>
#include <client/placeholders/placeholdermap.h>

const ThingTypePtr& Thing::getThingType()
{
    return g_things.getNullThingType();
}

ThingType* Thing::rawGetThingType()
{
    return g_things.getNullThingType().get();
}

void Thing::setPosition(const Position& position)
{
    // Setting the same position again sends no notice.
    if(m_position == position)
        return;
    // Copied before the overwrite, because the notice needs both positions.
    const Position oldPosition = m_position;
    m_position = position;
    onPositionChange(position, oldPosition);
}

TilePtr Thing::getTile()
{
    return g_map.getTile(m_position);
}
