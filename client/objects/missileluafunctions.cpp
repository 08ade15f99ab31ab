/*
 * Lets Lua scripts create missiles, which they see as a kind of Thing, and set their appearance
 * id.
 */
#include <client/objects/missileluafunctions.h>

#include <client/objects/missile.h>
#include <framework/lua/luainterface.h>

void registerMissileLuaFunctions()
{
    g_lua.registerClass<Missile, Thing>();
    g_lua.bindClassStaticFunction<Missile>("create", [] { return MissilePtr(new Missile); });
    g_lua.bindClassMemberFunction<Missile>("setId", &Missile::setId);
}
