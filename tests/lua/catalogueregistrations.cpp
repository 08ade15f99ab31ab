#include "luacatalogue.h"

#include <set>

#include <framework/core/graphicalapplication.h>
#include <client/map/creaturetypeluafunctions.h>
#include <client/map/houseluafunctions.h>
#include <client/map/mapfileluafunctions.h>
#include <client/map/mapluafunctions.h>
#include <client/map/mappathfindingluafunctions.h>
#include <client/map/minimapluafunctions.h>
#include <client/map/spawnluafunctions.h>
#include <client/map/townluafunctions.h>
#include <client/map/tileluafunctions.h>
#include <client/objects/animatedtextluafunctions.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/effectluafunctions.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/itemtypeluafunctions.h>
#include <client/objects/missileluafunctions.h>
#include <client/objects/outfitluafunctions.h>
#include <client/objects/spritemanagerluafunctions.h>
#include <client/objects/statictextluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypeluafunctions.h>
#include <framework/graphics/shaderluafunctions.h>

void registerCatalogueBindings()
{
    // LuaInterface::init registers LuaObject. The engine's list registers the tables of the
    // areas wired into the client; the client's tables join as they are built (g_game once the
    // session holds all of its names, g_things with both its halves).
    g_app.registerLuaFunctions();
    registerShaderManagerLuaFunctions();
    registerMapLuaFunctions();
    registerMapPathFindingLuaFunctions();
    registerMinimapLuaFunctions();
    registerMapFileLuaFunctions();
    registerHouseLuaFunctions();
    registerTownLuaFunctions();
    registerCreatureTypeLuaFunctions();
    registerSpawnLuaFunctions();
    registerOutfitLuaFunctions();
    registerSpriteManagerLuaFunctions();
    registerThingTypeLuaFunctions();
    registerThingLuaFunctions();
    registerItemLuaFunctions();
    registerContainerLuaFunctions();
    registerCreatureLuaFunctions();
    registerEffectLuaFunctions();
    registerMissileLuaFunctions();
    registerStaticTextLuaFunctions();
    registerAnimatedTextLuaFunctions();
    registerLocalPlayerLuaFunctions();
    registerThingsLuaFunctions();
    registerThingsItemLuaFunctions();
    registerItemTypeLuaFunctions();
    registerTileLuaFunctions();
}

bool isBoundLater(const std::string& table, const std::string& name)
{
    // Names of built tables whose functions a later subsystem adds (none at present).
    static const std::set<std::pair<std::string, std::string>> later = {};
    return later.count({table, name}) != 0;
}
