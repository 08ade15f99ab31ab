/*
 * Gives Lua access to item types in two separate steps: the ItemType class with its two ids and
 * writable flag, and the loading and lookup functions that scripts call on g_things.
 */
#include <client/objects/itemtypeluafunctions.h>

#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

void registerItemTypeLuaFunctions()
{
    using T = ItemType;
    // The class is registered first, so that the member functions below have a Lua class to attach
    // to.
    g_lua.registerClass<T>();
    g_lua.bindClassMemberFunction<T>("getServerId", &T::getServerId);
    g_lua.bindClassMemberFunction<T>("getClientId", &T::getClientId);
    g_lua.bindClassMemberFunction<T>("isWritable", &T::isWritable);
}

void registerThingsItemLuaFunctions()
{
    using M = ThingTypeManager;
    // Scripts reach each function by the string, not by the C++ name: renaming a method here
    // leaves them working, changing the string does not.
    g_lua.bindSingletonFunction("g_things", "loadQzb", &M::loadQzb, &g_things);
    g_lua.bindSingletonFunction("g_things", "loadXml", &M::loadXml, &g_things);
    g_lua.bindSingletonFunction("g_things", "isQzbLoaded", &M::isQzbLoaded, &g_things);
    g_lua.bindSingletonFunction("g_things", "getItemType", &M::getItemType, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByClientId", &M::findItemTypeByClientId, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByName", &M::findItemTypeByName, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypesByName", &M::findItemTypesByName, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypesByString", &M::findItemTypesByString, &g_things);
    g_lua.bindSingletonFunction("g_things", "findItemTypeByCategory", &M::findItemTypeByCategory, &g_things);
}
