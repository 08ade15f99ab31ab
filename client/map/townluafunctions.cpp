/*
 * Makes the towns available to Lua in two parts, the Town class and the g_towns table. A script
 * creates a town, fills in its id, name and position, and only then hands it to addTown. The
 * functions of g_towns are bound to the one global manager, so scripts and C++ code work on the
 * same list.
 */
#include <client/map/townluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/map/townmanager.h>
#include <framework/lua/luainterface.h>

void registerTownClassLuaFunctions()
{
    using T = Town;
    g_lua.registerClass<T>();
    g_lua.bindClassStaticFunction<T>("create", [] { return TownPtr(new Town); });
    g_lua.bindClassMemberFunction<T>("setId", &T::setId);
    g_lua.bindClassMemberFunction<T>("setName", &T::setName);
    g_lua.bindClassMemberFunction<T>("setPos", &T::setPos);
    // Both pairs of names reach the same position: a value given to setTemplePos also comes back
    // from getPos.
    g_lua.bindClassMemberFunction<T>("setTemplePos", &T::setPos);
    g_lua.bindClassMemberFunction<T>("getId", &T::getId);
    g_lua.bindClassMemberFunction<T>("getName", &T::getName);
    g_lua.bindClassMemberFunction<T>("getPos", &T::getPos);
    g_lua.bindClassMemberFunction<T>("getTemplePos", &T::getPos);
}

void registerTownsLuaFunctions()
{
    using M = TownManager;
    g_lua.registerSingletonClass("g_towns");
    g_lua.bindSingletonFunction("g_towns", "getTown", &M::getTown, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "getTownByName", &M::getTownByName, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "addTown", &M::addTown, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "removeTown", &M::removeTown, &g_towns);
    // Scripts get a copy of the list, so changing the result does not add or remove towns in the
    // manager.
    g_lua.bindSingletonFunction("g_towns", "getTowns", &M::getTowns, &g_towns);
    g_lua.bindSingletonFunction("g_towns", "sort", &M::sort, &g_towns);
}

void registerTownLuaFunctions()
{
    registerTownClassLuaFunctions();
    registerTownsLuaFunctions();
}
