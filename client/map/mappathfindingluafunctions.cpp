#include <client/map/mappathfindingluafunctions.h>

#include <client/map/map.h>
#include <client/map/positionluacasts.h>
#include <framework/lua/luainterface.h>

void registerMapPathFindingLuaFunctions()
{
    // Two results for Lua: the table of direction numbers, then the result number.
    g_lua.bindSingletonFunction("g_map", "findPath", &Map::findPath, &g_map);
}
