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
    // Names of built tables whose functions a later subsystem adds: the session's ability
    // functions come with the ability state.
    static const std::set<std::pair<std::string, std::string>> later = {
        {"g_game", "syncAbilities"},
        {"g_game", "getChampionKit"},
        {"g_game", "getAbilityName"},
        {"g_game", "getAbilityMana"},
        {"g_game", "getAbilityMode"},
        {"g_game", "getAbility"},
        {"g_game", "getAbilityCooldown"},
        {"g_game", "getAbilityCooldownTotal"},
        {"g_game", "getAbilityActive"},
        {"g_game", "getAbilityRankField"},
        {"g_game", "getAbilityUnspent"},
        {"g_game", "upgradeAbility"},
        {"g_game", "isTabTarget"},
        {"g_game", "castAbility"},
        {"g_game", "castGroundAbility"},
        // The protocol's thing readers and map description come with the world messages.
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
