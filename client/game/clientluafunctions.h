/*
 * Registers the Lua bindings of the map and object libraries through one call per table group. The
 * calls run straight through with no condition and no result, so an exception from one would leave
 * the later groups unregistered. A new library needs both its include and a call placed here.
 */
#pragma once

#include <client/map/creaturetypeluafunctions.h>
#include <client/map/houseluafunctions.h>
#include <client/map/mapfileluafunctions.h>
#include <client/map/mapluafunctions.h>
#include <client/map/mapwidgetluafunctions.h>
#include <client/map/mappathfindingluafunctions.h>
#include <client/map/minimapluafunctions.h>
#include <client/map/spawnluafunctions.h>
#include <client/map/tileluafunctions.h>
#include <client/map/townluafunctions.h>
#include <client/objects/animatedtextluafunctions.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/effectluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/itemtypeluafunctions.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/missileluafunctions.h>
#include <client/objects/outfitluafunctions.h>
#include <client/objects/spritemanagerluafunctions.h>
#include <client/objects/statictextluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypeluafunctions.h>

// The Lua tables of the client's map and object libraries, in the order the client registers
// them after g_game (registerGameLuaFunctions). Inline so that each caller links the libraries
// itself, in its own link order.
inline void registerClientLibraryLuaFunctions()
{
    // Map-side groups come first, from the map itself to tiles.
    registerMapLuaFunctions();
    registerMapPathFindingLuaFunctions();
    registerMinimapLuaFunctions();
    registerMapFileLuaFunctions();
    registerHouseLuaFunctions();
    registerTownLuaFunctions();
    registerCreatureTypeLuaFunctions();
    registerSpawnLuaFunctions();
    registerTileLuaFunctions();
    // From here to the local player come the object groups.
    registerOutfitLuaFunctions();
    registerSpriteManagerLuaFunctions();
    registerThingTypeLuaFunctions();
    // This call and the next have no include named after them; their declarations arrive through
    // the other headers. Mind the plural: registerThingLuaFunctions below is a different function.
    registerThingsLuaFunctions();
    registerThingsItemLuaFunctions();
    registerItemTypeLuaFunctions();
    registerThingLuaFunctions();
    registerItemLuaFunctions();
    registerContainerLuaFunctions();
    registerCreatureLuaFunctions();
    registerEffectLuaFunctions();
    registerMissileLuaFunctions();
    registerStaticTextLuaFunctions();
    registerAnimatedTextLuaFunctions();
    registerLocalPlayerLuaFunctions();
    // The map widget is registered last, apart from the other map groups, so sorting the calls by
    // folder would change the order.
    registerMapWidgetLuaFunctions();
}
