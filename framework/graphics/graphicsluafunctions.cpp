/*
 * Gives Lua scripts three singleton tables, binding each function name to a member function and
 * the global object it is called on, then runs the particle and shader registrations. Scripts can
 * query the device and switch painters through these bindings, while init, terminate and resize
 * are not among them.
 */
#include <framework/graphics/graphicsluafunctions.h>

#include <framework/graphics/fontmanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/particleluafunctions.h>
#include <framework/graphics/shaderluafunctions.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>

void registerGraphicsLuaFunctions()
{
    using G = Graphics;
    g_lua.registerSingletonClass("g_graphics");
    g_lua.bindSingletonFunction("g_graphics", "isPainterEngineAvailable", &G::isPainterEngineAvailable, &g_graphics);
    // A script should look at the result: a request for an engine that is absent still selects the
    // other one and gives false.
    g_lua.bindSingletonFunction("g_graphics", "selectPainterEngine", &G::selectPainterEngine, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "canCacheBackbuffer", &G::canCacheBackbuffer, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "canUseShaders", &G::canUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "shouldUseShaders", &G::shouldUseShaders, &g_graphics);
    // Stores a preference only. canUseShaders does not consult it, so the two answers can differ
    // and a caller that cares about both has to ask both.
    g_lua.bindSingletonFunction("g_graphics", "setShouldUseShaders", &G::setShouldUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getPainterEngine", &G::getPainterEngine, &g_graphics);
    // The size last passed to Graphics::resize.
    g_lua.bindSingletonFunction("g_graphics", "getViewportSize", &G::getViewportSize, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVendor", &G::getVendor, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getRenderer", &G::getRenderer, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVersion", &G::getVersion, &g_graphics);

    g_lua.registerSingletonClass("g_textures");
    g_lua.bindSingletonFunction("g_textures", "preload", &TextureManager::preload, &g_textures);
    g_lua.bindSingletonFunction("g_textures", "clearCache", &TextureManager::clearCache, &g_textures);
    g_lua.bindSingletonFunction("g_textures", "liveReload", &TextureManager::liveReload, &g_textures);

    g_lua.registerSingletonClass("g_fonts");
    g_lua.bindSingletonFunction("g_fonts", "clearFonts", &FontManager::clearFonts, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "importFont", &FontManager::importFont, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "fontExists", &FontManager::fontExists, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "setDefaultFont", &FontManager::setDefaultFont, &g_fonts);

    // Called from here so that one call of registerGraphicsLuaFunctions covers these two groups as
    // well.
    registerParticleLuaFunctions();
    registerShaderLuaFunctions();
}
