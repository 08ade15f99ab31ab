#include <framework/graphics/graphicsluafunctions.h>

#include <framework/graphics/graphics.h>
#include <framework/lua/luainterface.h>

void registerGraphicsLuaFunctions()
{
    using G = Graphics;
    g_lua.registerSingletonClass("g_graphics");
    g_lua.bindSingletonFunction("g_graphics", "isPainterEngineAvailable", &G::isPainterEngineAvailable, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "selectPainterEngine", &G::selectPainterEngine, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "canCacheBackbuffer", &G::canCacheBackbuffer, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "canUseShaders", &G::canUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "shouldUseShaders", &G::shouldUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "setShouldUseShaders", &G::setShouldUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getPainterEngine", &G::getPainterEngine, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getViewportSize", &G::getViewportSize, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVendor", &G::getVendor, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getRenderer", &G::getRenderer, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVersion", &G::getVersion, &g_graphics);
}
