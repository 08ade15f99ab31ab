/*
 * Gives Lua scripts a Tile class whose methods run straight on the C++ tile. One call registers
 * the class and then binds its members, so changes a script makes to the stack, flags or selection
 * are what the next draw reads. The quoted names are what scripts call: changing one breaks its
 * callers, whatever the C++ method is called.
 */
#include <client/map/tileluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <client/map/tile.h>
#include <framework/lua/luainterface.h>

void registerTileLuaFunctions()
{
    using T = Tile;
    g_lua.registerClass<T>();
    g_lua.bindClassMemberFunction<T>("clean", &T::clean);
    g_lua.bindClassMemberFunction<T>("addThing", &T::addThing);
    g_lua.bindClassMemberFunction<T>("getThing", &T::getThing);
    // A copy of the stack: changing the list leaves the tile as it was.
    g_lua.bindClassMemberFunction<T>("getThings", &T::getThings);
    g_lua.bindClassMemberFunction<T>("getItems", &T::getItems);
    g_lua.bindClassMemberFunction<T>("getThingStackPos", &T::getThingStackPos);
    // Counts effects too: 3 things and 2 effects give 5, so it is no upper bound for stack
    // positions.
    g_lua.bindClassMemberFunction<T>("getThingCount", &T::getThingCount);
    g_lua.bindClassMemberFunction<T>("getTopThing", &T::getTopThing);
    g_lua.bindClassMemberFunction<T>("removeThing", &T::removeThing);
    g_lua.bindClassMemberFunction<T>("getTopLookThing", &T::getTopLookThing);
    g_lua.bindClassMemberFunction<T>("getTopUseThing", &T::getTopUseThing);
    g_lua.bindClassMemberFunction<T>("getTopCreature", &T::getTopCreature);
    g_lua.bindClassMemberFunction<T>("getTopMoveThing", &T::getTopMoveThing);
    g_lua.bindClassMemberFunction<T>("getTopMultiUseThing", &T::getTopMultiUseThing);
    g_lua.bindClassMemberFunction<T>("getPosition", &T::getPosition);
    g_lua.bindClassMemberFunction<T>("getDrawElevation", &T::getDrawElevation);
    g_lua.bindClassMemberFunction<T>("getCreatures", &T::getCreatures);
    g_lua.bindClassMemberFunction<T>("getGround", &T::getGround);
    // A member pointer carries no default argument, so the C++ default of ignoreCreatures does not
    // come along.
    g_lua.bindClassMemberFunction<T>("isWalkable", &T::isWalkable);
    g_lua.bindClassMemberFunction<T>("isHouseTile", &T::isHouseTile);
    g_lua.bindClassMemberFunction<T>("isFullGround", &T::isFullGround);
    g_lua.bindClassMemberFunction<T>("isFullyOpaque", &T::isFullyOpaque);
    g_lua.bindClassMemberFunction<T>("isLookPossible", &T::isLookPossible);
    g_lua.bindClassMemberFunction<T>("hasCreature", &T::hasCreature);
    // Looks at things alone, so a tile with just an effect is empty yet has a thing count of 1.
    g_lua.bindClassMemberFunction<T>("isEmpty", &T::isEmpty);
    g_lua.bindClassMemberFunction<T>("isClickable", &T::isClickable);
    g_lua.bindClassMemberFunction<T>("isPathable", &T::isPathable);
    g_lua.bindClassMemberFunction<T>("overwriteMinimapColor", &T::overwriteMinimapColor);
    g_lua.bindClassMemberFunction<T>("select", &T::select);
    g_lua.bindClassMemberFunction<T>("unselect", &T::unselect);
    g_lua.bindClassMemberFunction<T>("isSelected", &T::isSelected);
    g_lua.bindClassMemberFunction<T>("remFlag", &T::remFlag);
    g_lua.bindClassMemberFunction<T>("setFlag", &T::setFlag);
    // Replaces the whole word where setFlag adds bits: from 5, setFlag(2) gives 7 and setFlags(2)
    // gives 2.
    g_lua.bindClassMemberFunction<T>("setFlags", &T::setFlags);
    g_lua.bindClassMemberFunction<T>("getFlags", &T::getFlags);
    g_lua.bindClassMemberFunction<T>("hasFlag", &T::hasFlag);
}
