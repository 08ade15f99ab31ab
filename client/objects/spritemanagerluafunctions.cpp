/*
 * Gives scripts the g_sprites table, whose functions all run on the one global SpriteManager, so a
 * load or unload made from Lua changes the sprites for the whole client.
 */
#include <client/objects/spritemanagerluafunctions.h>

#include <client/objects/spritemanager.h>
#include <framework/lua/luainterface.h>

void registerSpriteManagerLuaFunctions()
{
    using S = SpriteManager;
    g_lua.registerSingletonClass("g_sprites");
    g_lua.bindSingletonFunction("g_sprites", "loadSpr", &S::loadSpr, &g_sprites);
    g_lua.bindSingletonFunction("g_sprites", "saveSpr", &S::saveSpr, &g_sprites);
    g_lua.bindSingletonFunction("g_sprites", "unload", &S::unload, &g_sprites);
    g_lua.bindSingletonFunction("g_sprites", "isLoaded", &S::isLoaded, &g_sprites);
    // The script name differs from the C++ one: getSprSignature calls getSignature.
    g_lua.bindSingletonFunction("g_sprites", "getSprSignature", &S::getSignature, &g_sprites);
    g_lua.bindSingletonFunction("g_sprites", "getSpritesCount", &S::getSpritesCount, &g_sprites);
}
