/*
 * Opens the map to Lua in two ways: free functions that compare positions, and a g_map table whose
 * entries call the one global Map object. The table is registered first and then filled by two
 * helpers, one for what stands on the map and where its centre is, the other for display settings
 * and map properties. No state is kept here, so a script call goes straight to the bound method.
 */
#include <client/map/mapluafunctions.h>

#include <client/map/map.h>
#include <client/map/positionluacasts.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <framework/lua/luainterface.h>

namespace {

// Needs the g_map class to be registered already, as the bindings are added to it by name.
void registerMapThings()
{
    using M = Map;
    g_lua.bindSingletonFunction("g_map", "clean", &M::clean, &g_map);
    g_lua.bindSingletonFunction("g_map", "cleanTexts", &M::cleanTexts, &g_map);
    g_lua.bindSingletonFunction("g_map", "cleanTile", &M::cleanTile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getTile", &M::getTile, &g_map);
    g_lua.bindSingletonFunction("g_map", "createTile", &M::createTile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getTiles", &M::getTiles, &g_map);
    g_lua.bindSingletonFunction("g_map", "isLookPossible", &M::isLookPossible, &g_map);
    // The second argument of both cover tests is the topmost floor to look at, so a smaller z
    // looks higher.
    g_lua.bindSingletonFunction("g_map", "isCovered", &M::isCovered, &g_map);
    g_lua.bindSingletonFunction("g_map", "isCompletelyCovered", &M::isCompletelyCovered, &g_map);
    g_lua.bindSingletonFunction("g_map", "addThing", &M::addThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeThing", &M::removeThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "getThing", &M::getThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeThingByPos", &M::removeThingByPos, &g_map);
    g_lua.bindSingletonFunction("g_map", "colorizeThing", &M::colorizeThing, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeThingColor", &M::removeThingColor, &g_map);
    g_lua.bindSingletonFunction("g_map", "findItemsById", &M::findItemsById, &g_map);
    g_lua.bindSingletonFunction("g_map", "getCreatureById", &M::getCreatureById, &g_map);
    g_lua.bindSingletonFunction("g_map", "removeCreatureById", &M::removeCreatureById, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSpectators", &M::getSpectators, &g_map);
    // This also sweeps the map around the new centre, so creatures, and tiles unless the session
    // keeps them, may be gone from it after the call.
    g_lua.bindSingletonFunction("g_map", "setCentralPosition", &M::setCentralPosition, &g_map);
    g_lua.bindSingletonFunction("g_map", "getCentralPosition", &M::getCentralPosition, &g_map);
}

// Adds to the same g_map table as registerMapThings; the two sets of names do not overlap.
void registerMapSettings()
{
    using M = Map;
    g_lua.bindSingletonFunction("g_map", "setShowZone", &M::setShowZone, &g_map);
    g_lua.bindSingletonFunction("g_map", "setShowZones", &M::setShowZones, &g_map);
    g_lua.bindSingletonFunction("g_map", "showZones", &M::showZones, &g_map);
    g_lua.bindSingletonFunction("g_map", "showZone", &M::showZone, &g_map);
    g_lua.bindSingletonFunction("g_map", "setZoneColor", &M::setZoneColor, &g_map);
    g_lua.bindSingletonFunction("g_map", "getZoneColor", &M::getZoneColor, &g_map);
    g_lua.bindSingletonFunction("g_map", "setZoneOpacity", &M::setZoneOpacity, &g_map);
    g_lua.bindSingletonFunction("g_map", "getZoneOpacity", &M::getZoneOpacity, &g_map);
    g_lua.bindSingletonFunction("g_map", "setShowAnimations", &M::setShowAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "isShowingAnimations", &M::isShowingAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "setForceShowAnimations", &M::setForceShowAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "isForcingAnimations", &M::isForcingAnimations, &g_map);
    g_lua.bindSingletonFunction("g_map", "beginGhostMode", &M::beginGhostMode, &g_map);
    g_lua.bindSingletonFunction("g_map", "endGhostMode", &M::endGhostMode, &g_map);
    // saveQzbm joins the entries of getDescriptions with line breaks and stores them as one
    // string.
    g_lua.bindSingletonFunction("g_map", "setDescription", &M::setDescription, &g_map);
    g_lua.bindSingletonFunction("g_map", "getDescriptions", &M::getDescriptions, &g_map);
    g_lua.bindSingletonFunction("g_map", "clearDescriptions", &M::clearDescriptions, &g_map);
    // An empty spawn or house file name makes saveQzbm derive one from the map file's name.
    // Folders in the name are not stored.
    g_lua.bindSingletonFunction("g_map", "setSpawnFile", &M::setSpawnFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSpawnFile", &M::getSpawnFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "setHouseFile", &M::setHouseFile, &g_map);
    g_lua.bindSingletonFunction("g_map", "getHouseFile", &M::getHouseFile, &g_map);
    // The QZBM file holds width and height in 16 bits each, so only 0 to 65535 survives a save.
    g_lua.bindSingletonFunction("g_map", "setWidth", &M::setWidth, &g_map);
    g_lua.bindSingletonFunction("g_map", "setHeight", &M::setHeight, &g_map);
    g_lua.bindSingletonFunction("g_map", "getSize", &M::getSize, &g_map);
}

} // namespace

// These are bound without the g_map table and so may be registered before or after it. findPath
// takes its steps from the same getDirectionFromPos, so its direction numbers match those a script
// gets here.
void registerMapGlobalLuaFunctions()
{
    g_lua.bindGlobalFunction("getAngleFromPos", getAngleFromPos);
    g_lua.bindGlobalFunction("getDirectionFromPos", getDirectionFromPos);
}

void registerMapSingletonLuaFunctions()
{
    // Must come before the two helpers, which bind into this class.
    g_lua.registerSingletonClass("g_map");
    registerMapThings();
    registerMapSettings();
}

void registerMapLuaFunctions()
{
    registerMapGlobalLuaFunctions();
    registerMapSingletonLuaFunctions();
}
