/*
 * Holds the defaults for kinds of thing that do not override an operation, and works out from the
 * position where a thing lies: its tile, its place in the stack or its container.
 */
#include <client/objects/thing.h>

#include <client/game/game.h>
#include <client/game/messagefaults.h>
#include <client/objects/container.h>
#include <client/objects/thingtypemanager.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <framework/core/logger.h>

namespace {

constexpr int kNotOnMapX = 65535;
constexpr int kContainerBit = 0x40;

} // namespace

void Thing::draw(const Point&, float, bool, LightView*) {}

void Thing::setId(uint32) {}

uint32 Thing::getId()
{
    return 0;
}

const ThingTypePtr& Thing::getThingType()
{
    // The null type stands in for an appearance, so the header's forwarding calls have an object
    // to ask.
    return g_things.getNullThingType();
}

ThingType* Thing::rawGetThingType()
{
    return g_things.getNullThingType().get();
}

int Thing::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    return rawGetThingType()->getExactSize(layer, xPattern, yPattern, zPattern, animationPhase);
}

void Thing::onPositionChange(const Position&, const Position&) {}

TilePtr Thing::getTile()
{
    return g_map.getTile(m_position);
}

int Thing::getStackPriority()
{
    // The first match wins, so a ground that is also on top still answers 0.
    if(isGround())
        return 0;
    if(isGroundBorder())
        return 1;
    if(isOnBottom())
        return 2;
    if(isOnTop())
        return 3;
    return isCreature() ? 4 : 5;
}

int Thing::getStackPos()
{
    if(m_position.x == kNotOnMapX && isItem())
        return m_position.z;
    if(const TilePtr tile = getTile())
        return tile->getThingStackPos(static_self_cast<Thing>());
    logParsedFault("got a thing with invalid stackpos");
    return -1;
}

ContainerPtr Thing::getParentContainer()
{
    // With y 0x43 the container bit is set and the id is 3; an inventory slot such as 5 lacks the
    // bit and gives null.
    if(m_position.x == kNotOnMapX && (m_position.y & kContainerBit))
        return g_game.getContainer(static_cast<uint16>(m_position.y) & ~kContainerBit);
    return nullptr;
}
