/*
 * Makes Spawn usable from Lua: a script gets an instance from the static create function and calls
 * the seven bound members on it. Positions pass through the casts of positionluacasts.h, so that
 * header has to be included before the bindings.
 */
#include <client/map/spawnluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/map/spawn.h>
#include <framework/lua/luainterface.h>

void registerSpawnLuaFunctions()
{
    using S = Spawn;
    g_lua.registerClass<S>();
    g_lua.bindClassStaticFunction<S>("create", [] { return SpawnPtr(new Spawn); });
    g_lua.bindClassMemberFunction<S>("setRadius", &S::setRadius);
    g_lua.bindClassMemberFunction<S>("getRadius", &S::getRadius);
    g_lua.bindClassMemberFunction<S>("setCenterPos", &S::setCenterPos);
    g_lua.bindClassMemberFunction<S>("getCenterPos", &S::getCenterPos);
    g_lua.bindClassMemberFunction<S>("addCreature", &S::addCreature);
    g_lua.bindClassMemberFunction<S>("removeCreature", &S::removeCreature);
    g_lua.bindClassMemberFunction<S>("getCreatures", &S::getCreatures);
}
