#include "luacatalogue.h"

#include <set>

#include <client/game/clientluafunctions.h>
#include <client/game/gameluafunctions.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/shaderluafunctions.h>

void registerCatalogueBindings()
{
    // LuaInterface::init registers LuaObject. The engine's list registers the tables of the
    // areas wired into the client, then the client's own tables follow in the client's order.
    g_app.registerLuaFunctions();
    registerShaderManagerLuaFunctions();
    registerGameLuaFunctions();
    registerClientLibraryLuaFunctions();
}

bool isBoundLater(const std::string& table, const std::string& name)
{
    // Names of built tables whose functions a later subsystem adds: the game protocol's message
    // readers come with the world messages.
    static const std::set<std::pair<std::string, std::string>> later = {
        {"ProtocolGame", "setMapDescription"},
        {"ProtocolGame", "setFloorDescription"},
        {"ProtocolGame", "setTileDescription"},
        {"ProtocolGame", "getOutfit"},
        {"ProtocolGame", "getThing"},
        {"ProtocolGame", "getCreature"},
        {"ProtocolGame", "getItem"},
        {"ProtocolGame", "getPosition"},
    };
    return later.count({table, name}) != 0;
}
