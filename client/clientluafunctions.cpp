// The client's part of the Lua interface: nine singletons, three global functions and the
// classes, each registered after its base, UIMapAnchorLayout last.
#include <client/client.h>

#include <client/game/gameluafunctions.h>
#include <client/game/protocolgameluafunctions.h>
#include <client/map/creaturetypeluafunctions.h>
#include <client/map/houseluafunctions.h>
#include <client/map/mapfileluafunctions.h>
#include <client/map/mapluafunctions.h>
#include <client/map/mappathfindingluafunctions.h>
#include <client/map/mapwidgetluafunctions.h>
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
#include <framework/graphics/shaderluafunctions.h>

namespace {

// Twelve calls cover the nine singletons, because the things and the map each spread their
// functions over several calls.
void registerSingletons()
{
    registerThingsLuaFunctions();
    registerThingsItemLuaFunctions();
    registerHousesLuaFunctions();
    registerTownsLuaFunctions();
    registerSpriteManagerLuaFunctions();
    registerMapSingletonLuaFunctions();
    registerMapPathFindingLuaFunctions();
    registerMapFileLuaFunctions();
    registerMinimapLuaFunctions();
    registerCreaturesLuaFunctions();
    registerGameSingletonLuaFunctions();
    registerShaderManagerLuaFunctions();
}

// The three global functions come from these two calls, so one call does not stand for one
// function.
void registerGlobals()
{
    registerOutfitLuaFunctions();
    registerMapGlobalLuaFunctions();
}

// The order matters here: a derived class names its base when it is registered, so the base must
// already be there. A new class therefore goes below the call that registers its base.
void registerClasses()
{
    registerProtocolGameLuaFunctions();
    registerContainerLuaFunctions();
    // Thing comes ahead of the item, effect, missile, text and creature classes further down.
    registerThingLuaFunctions();
    registerHouseClassLuaFunctions();
    registerSpawnLuaFunctions();
    registerTownClassLuaFunctions();
    registerCreatureTypeClassLuaFunctions();
    registerCreatureClassLuaFunctions();
    registerItemTypeLuaFunctions();
    registerThingTypeLuaFunctions();
    registerItemLuaFunctions();
    registerEffectLuaFunctions();
    registerMissileLuaFunctions();
    registerStaticTextLuaFunctions();
    registerAnimatedTextLuaFunctions();
    // Follows the creature class itself and precedes the local player, so this chain is registered
    // from the general to the special.
    registerCreatureKindLuaFunctions();
    registerLocalPlayerLuaFunctions();
    registerTileLuaFunctions();
    // The widgets, then UIMapAnchorLayout.
    registerMapWidgetLuaFunctions();
}

} // namespace

// Client::init runs this as its first step, before any singleton's own init, so the registrations
// must not rely on initialised singletons. Keeping it apart from init and terminate also keeps the
// many binding headers out of client.cpp.
void Client::registerLuaFunctions()
{
    registerSingletons();
    registerGlobals();
    registerClasses();
}
