// Stands in for the client's own start and stop until they exist: hands the Lua registration
// of the client's libraries to the engine's client stand-in, which runs it after the engine's
// own tables.
#include <client/game/clientluafunctions.h>
#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/map/creaturemanager.h>
#include <client/map/map.h>
#include <client/map/minimap.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/placeholders/placeholderclient.h>

namespace {

void startClient()
{
    registerGameLuaFunctions();
    registerClientLibraryLuaFunctions();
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
