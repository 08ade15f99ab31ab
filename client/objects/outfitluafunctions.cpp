/*
 * Lets Lua scripts look up the colour of a clothing index.
 */
#include <client/objects/outfitluafunctions.h>

#include <client/objects/outfit.h>
#include <framework/lua/luainterface.h>

void registerOutfitLuaFunctions()
{
    g_lua.bindGlobalFunction("getOutfitColor", &Outfit::getColor);
}
