/*
 * Registers Tile as a Lua class without binding any member functions here.
 */
#include <client/placeholders/placeholderluafunctions.h>

#include <client/placeholders/placeholdertile.h>
#include <framework/lua/luainterface.h>

void registerPlaceholderLuaFunctions()
{
    g_lua.registerClass<Tile>();
}
