/*
 * Makes houses and the house manager reachable from Lua. The class functions work on a single
 * house, which a script can create itself, and the g_houses functions work on the one global
 * manager that keeps them. A house made by a script is unknown to the manager until it is passed
 * to addHouse.
 */
#include <client/map/houseluafunctions.h>

#include <client/map/housemanager.h>
#include <client/map/positionluacasts.h>
#include <client/map/tile.h>
#include <client/objects/item.h>
#include <framework/lua/luainterface.h>

void registerHouseClassLuaFunctions()
{
    using H = House;
    g_lua.registerClass<H>();
    // The new house has no id set. Scripts should call setId before addHouse, which ignores a
    // house whose id is taken, and before setTile, which copies the id to the tile.
    g_lua.bindClassStaticFunction<H>("create", [] { return HousePtr(new House); });
    g_lua.bindClassMemberFunction<H>("setId", &H::setId);
    g_lua.bindClassMemberFunction<H>("getId", &H::getId);
    g_lua.bindClassMemberFunction<H>("setName", &H::setName);
    g_lua.bindClassMemberFunction<H>("getName", &H::getName);
    g_lua.bindClassMemberFunction<H>("setTownId", &H::setTownId);
    g_lua.bindClassMemberFunction<H>("getTownId", &H::getTownId);
    g_lua.bindClassMemberFunction<H>("setTile", &H::setTile);
    g_lua.bindClassMemberFunction<H>("getTile", &H::getTile);
    g_lua.bindClassMemberFunction<H>("setEntry", &H::setEntry);
    g_lua.bindClassMemberFunction<H>("getEntry", &H::getEntry);
    g_lua.bindClassMemberFunction<H>("addDoor", &H::addDoor);
    g_lua.bindClassMemberFunction<H>("removeDoor", &H::removeDoor);
    // Throws for an id that was not given out, so a script can't use it to probe for doors.
    g_lua.bindClassMemberFunction<H>("removeDoorById", &H::removeDoorById);
    g_lua.bindClassMemberFunction<H>("setSize", &H::setSize);
    g_lua.bindClassMemberFunction<H>("getSize", &H::getSize);
    g_lua.bindClassMemberFunction<H>("setRent", &H::setRent);
    g_lua.bindClassMemberFunction<H>("getRent", &H::getRent);
}

void registerHousesLuaFunctions()
{
    using M = HouseManager;
    const std::string g = "g_houses";
    g_lua.registerSingletonClass(g);
    g_lua.bindSingletonFunction(g, "addHouse", &M::addHouse, &g_houses);
    g_lua.bindSingletonFunction(g, "removeHouse", &M::removeHouse, &g_houses);
    g_lua.bindSingletonFunction(g, "getHouse", &M::getHouse, &g_houses);
    g_lua.bindSingletonFunction(g, "getHouseByName", &M::getHouseByName, &g_houses);
    // This list and the one from filterHouses are copies: changing them leaves the manager's list
    // alone, but the houses in them are shared.
    g_lua.bindSingletonFunction(g, "getHouseList", &M::getHouseList, &g_houses);
    g_lua.bindSingletonFunction(g, "filterHouses", &M::filterHouses, &g_houses);
    g_lua.bindSingletonFunction(g, "sort", &M::sort, &g_houses);
    g_lua.bindSingletonFunction(g, "clear", &M::clear, &g_houses);
    // Loading merges into the houses already kept, so a script that wants just the file's houses
    // calls clear first.
    g_lua.bindSingletonFunction(g, "load", &M::load, &g_houses);
    g_lua.bindSingletonFunction(g, "save", &M::save, &g_houses);
}

void registerHouseLuaFunctions()
{
    registerHouseClassLuaFunctions();
    registerHousesLuaFunctions();
}
