/*
 * Adds loading and saving of two map file formats to the g_map table, with each call running on
 * the one global map.
 */
#include <client/map/mapfileluafunctions.h>

#include <client/map/map.h>
#include <framework/lua/luainterface.h>

void registerMapFileLuaFunctions()
{
    using M = Map;
    g_lua.bindSingletonFunction("g_map", "loadQzbm", &M::loadQzbm, &g_map);
    g_lua.bindSingletonFunction("g_map", "saveQzbm", &M::saveQzbm, &g_map);
    g_lua.bindSingletonFunction("g_map", "loadQzcm", &M::loadQzcm, &g_map);
    g_lua.bindSingletonFunction("g_map", "saveQzcm", &M::saveQzcm, &g_map);
}
