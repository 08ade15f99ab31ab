/*
 * Binds ProtocolGame's description setters and wire readers to Lua under their C++ names; the
 * position and outfit cast headers are included because getPosition and getOutfit return values
 * that must be converted for a script.
 */
#include <client/game/protocolgamereaderluafunctions.h>

#include <client/game/protocolgame.h>
#include <client/map/positionluacasts.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <client/objects/outfitluacasts.h>
#include <framework/lua/luainterface.h>

void registerProtocolGameReaderLuaFunctions()
{
    using T = ProtocolGame;
    g_lua.bindClassMemberFunction<T>("setMapDescription", &T::setMapDescription);
    g_lua.bindClassMemberFunction<T>("setFloorDescription", &T::setFloorDescription);
    g_lua.bindClassMemberFunction<T>("setTileDescription", &T::setTileDescription);
    g_lua.bindClassMemberFunction<T>("getOutfit", &T::getOutfit);
    g_lua.bindClassMemberFunction<T>("getThing", &T::getThing);
    // The marker of getCreature and the id of getItem may be passed as 0, which makes the reader
    // take it from the message.
    g_lua.bindClassMemberFunction<T>("getCreature", &T::getCreature);
    g_lua.bindClassMemberFunction<T>("getItem", &T::getItem);
    g_lua.bindClassMemberFunction<T>("getPosition", &T::getPosition);
}
