/*
 * Lets Lua scripts clean, load and save the minimap: five member functions are bound by name to
 * the one global g_minimap object, so every script call made through them acts on the same map.
 */
#include <client/map/minimapluafunctions.h>

#include <client/map/minimap.h>
#include <client/map/positionluacasts.h>
#include <framework/lua/luainterface.h>

void registerMinimapLuaFunctions()
{
    using M = Minimap;
    g_lua.registerSingletonClass("g_minimap");
    g_lua.bindSingletonFunction("g_minimap", "clean", &M::clean, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "loadImage", &M::loadImage, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "saveImage", &M::saveImage, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "loadQzmm", &M::loadQzmm, &g_minimap);
    g_lua.bindSingletonFunction("g_minimap", "saveQzmm", &M::saveQzmm, &g_minimap);
}
