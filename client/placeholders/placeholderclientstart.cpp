// Stands in for the client's own start and stop until they exist: hands the Lua registration
// of the client's libraries to the engine's client stand-in, which runs it after the engine's
// own tables.
#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/map/creaturemanager.h>
#include <client/map/creaturetypeluafunctions.h>
#include <client/map/map.h>
#include <client/map/houseluafunctions.h>
#include <client/map/mapfileluafunctions.h>
#include <client/map/mapluafunctions.h>
#include <client/map/mappathfindingluafunctions.h>
#include <client/map/minimap.h>
#include <client/map/minimapluafunctions.h>
#include <client/map/spawnluafunctions.h>
#include <client/map/townluafunctions.h>
#include <client/map/tileluafunctions.h>
#include <client/objects/animatedtextluafunctions.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/effectluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/itemtypeluafunctions.h>
#include <client/objects/missileluafunctions.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/outfitluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/spritemanagerluafunctions.h>
#include <client/objects/statictextluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypeluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/placeholders/placeholderclient.h>

namespace {

void startClient()
{
    registerGameLuaFunctions();
    registerMapLuaFunctions();
    registerMapPathFindingLuaFunctions();
    registerMinimapLuaFunctions();
    registerMapFileLuaFunctions();
    registerHouseLuaFunctions();
    registerTownLuaFunctions();
    registerCreatureTypeLuaFunctions();
    registerSpawnLuaFunctions();
    registerTileLuaFunctions();
    registerOutfitLuaFunctions();
    registerSpriteManagerLuaFunctions();
    registerThingTypeLuaFunctions();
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
    g_things.init();
    g_map.init();
    g_minimap.init();
    g_game.init();
}

void stopClient()
{
    g_game.terminate();
    g_creatures.terminate();
    g_map.terminate();
    g_minimap.clean();
    g_things.terminate();
    g_sprites.terminate();
}

const bool s_hooked = (PlaceholderClient::setHooks(startClient, stopClient), true);

} // namespace
