/*
 * Makes items usable from Lua scripts. registerItemLuaFunctions registers the class with Thing as
 * its base, and then four helpers bind its functions by topic. Scripts get new items from the
 * static create functions or from clone, and call the other functions on an instance.
 */
#include <client/objects/itemluafunctions.h>

#include <client/map/positionluacasts.h>
#include <client/objects/item.h>
#include <client/objects/thingtypeluafunctions.h>
#include <framework/lua/luainterface.h>

namespace {

void registerIdentity()
{
    using I = Item;
    // create takes a client id and createQzb a server id; the item looks up the other one itself.
    g_lua.bindClassStaticFunction<I>("create", &I::create);
    g_lua.bindClassStaticFunction<I>("createQzb", &I::createQzb);
    g_lua.bindClassMemberFunction<I>("clone", &I::clone);
    // A count of 300 from a script is stored as 44, and getCount still answers 1 unless the item
    // is stackable.
    g_lua.bindClassMemberFunction<I>("setCount", &I::setCount);
    g_lua.bindClassMemberFunction<I>("getCount", &I::getCount);
    g_lua.bindClassMemberFunction<I>("getSubType", &I::getSubType);
    g_lua.bindClassMemberFunction<I>("getId", &I::getId);
    g_lua.bindClassMemberFunction<I>("getServerId", &I::getServerId);
    g_lua.bindClassMemberFunction<I>("getName", &I::getName);
    g_lua.bindClassMemberFunction<I>("getItemizationTooltip", &I::getItemizationTooltip);
    g_lua.bindClassMemberFunction<I>("getRarity", &I::getRarity);
}

void registerContainerItems()
{
    using I = Item;
    // The list is returned by value, so a script changes the item's contents through the functions
    // below, not through this result.
    g_lua.bindClassMemberFunction<I>("getContainerItems", &I::getContainerItems);
    // Slots reach the item unchanged and count from 0, while Lua lists usually start at 1.
    g_lua.bindClassMemberFunction<I>("getContainerItem", &I::getContainerItem);
    g_lua.bindClassMemberFunction<I>("addContainerItem", &I::addContainerItem);
    // This replaces what is in an existing slot and does not lengthen the list; addContainerItem
    // does that.
    g_lua.bindClassMemberFunction<I>("addContainerItemIndexed", &I::addContainerItemIndexed);
    g_lua.bindClassMemberFunction<I>("removeContainerItem", &I::removeContainerItem);
    g_lua.bindClassMemberFunction<I>("clearContainerItems", &I::clearContainerItems);
}

void registerAttributes()
{
    using I = Item;
    g_lua.bindClassMemberFunction<I>("getUniqueId", &I::getUniqueId);
    g_lua.bindClassMemberFunction<I>("getActionId", &I::getActionId);
    g_lua.bindClassMemberFunction<I>("getDescription", &I::getDescription);
    g_lua.bindClassMemberFunction<I>("getText", &I::getText);
    g_lua.bindClassMemberFunction<I>("setDescription", &I::setDescription);
    // The text is kept for any item, but serializeItem writes it only if the item type is
    // writable.
    g_lua.bindClassMemberFunction<I>("setText", &I::setText);
    g_lua.bindClassMemberFunction<I>("setUniqueId", &I::setUniqueId);
    g_lua.bindClassMemberFunction<I>("setActionId", &I::setActionId);
    g_lua.bindClassMemberFunction<I>("getTeleportDestination", &I::getTeleportDestination);
    g_lua.bindClassMemberFunction<I>("setTeleportDestination", &I::setTeleportDestination);
}

void registerAppearance()
{
    using I = Item;
    // Item declares none of these functions itself; they are inherited and bound here under its
    // name.
    g_lua.bindClassMemberFunction<I>("isStackable", &I::isStackable);
    g_lua.bindClassMemberFunction<I>("isMarketable", &I::isMarketable);
    g_lua.bindClassMemberFunction<I>("isFluidContainer", &I::isFluidContainer);
    g_lua.bindClassMemberFunction<I>("getMarketData", &I::getMarketData);
    g_lua.bindClassMemberFunction<I>("getClothSlot", &I::getClothSlot);
}

} // namespace

void registerItemLuaFunctions()
{
    g_lua.registerClass<Item, Thing>();
    registerIdentity();
    registerContainerItems();
    registerAttributes();
    registerAppearance();
}
