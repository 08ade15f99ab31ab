/*
 * Gives scripts a read-only view of a container: the bound methods are all getters, while the
 * operations that change the content stay with C++. Scripts learn of changes through the events
 * the container raises.
 */
#include <client/objects/containerluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/container.h>
#include <framework/lua/luainterface.h>

void registerContainerLuaFunctions()
{
    using C = Container;
    g_lua.registerClass<C>();
    // Takes a slot of the shown page, as the events pass it, not one counted from the start of the
    // whole container.
    g_lua.bindClassMemberFunction<C>("getItem", &C::getItem);
    // Hands over a copy of the list, so changing it leaves the container as it was.
    g_lua.bindClassMemberFunction<C>("getItems", &C::getItems);
    g_lua.bindClassMemberFunction<C>("getItemsCount", &C::getItemsCount);
    g_lua.bindClassMemberFunction<C>("getSlotPosition", &C::getSlotPosition);
    g_lua.bindClassMemberFunction<C>("getName", &C::getName);
    g_lua.bindClassMemberFunction<C>("getId", &C::getId);
    g_lua.bindClassMemberFunction<C>("getCapacity", &C::getCapacity);
    g_lua.bindClassMemberFunction<C>("getContainerItem", &C::getContainerItem);
    g_lua.bindClassMemberFunction<C>("hasParent", &C::hasParent);
    g_lua.bindClassMemberFunction<C>("isClosed", &C::isClosed);
    g_lua.bindClassMemberFunction<C>("isUnlocked", &C::isUnlocked);
    g_lua.bindClassMemberFunction<C>("hasPages", &C::hasPages);
    g_lua.bindClassMemberFunction<C>("getSize", &C::getSize);
    g_lua.bindClassMemberFunction<C>("getFirstIndex", &C::getFirstIndex);
}
