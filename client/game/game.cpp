/*
 * Implements the version, feature and local player settings of the game session, plus the
 * formatting of creature names. Both version setters follow one path: ignore an unchanged value,
 * check the new one, update the state that depends on it, then raise the Lua event. Scripts
 * handling the event therefore already see the new state.
 */
#include <client/game/game.h>

#include <client/game/clientversiontable.h>
#include <client/game/gameevent.h>
#include <client/game/messagemodes.h>
#include <client/objects/container.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>
#include <framework/stdext/time.h>

Game g_game ZX_SINGLETON_ORDER(Game);
static SingletonMark s_gameMark ZX_SINGLETON_ORDER(Game)("g_game");

// The online check comes first: while online even an unsupported version is refused for that.
void Game::checkVersionChange(const VersionNames& names, int version) const
{
    if(m_online)
        stdext::throw_exception(stdext::format("Unable to change %s version while online", names.lower));
    // 0 stands for no version and passes; otherwise 739 and 1100 throw while 740 and 1099 pass.
    if(version != 0 && (version < ClientVersionTable::kFirstVersion || version > ClientVersionTable::kLastVersion))
        stdext::throw_exception(stdext::format("%s version %d not supported", names.capitalised, version));
}

void Game::setProtocolVersion(int version)
{
    // Returning before the check lets the current version be set again while online, without an
    // exception or an event.
    if(version == m_protocolVersion)
        return;
    checkVersionChange({"protocol", "Protocol"}, version);
    m_protocolVersion = version;
    buildMessageModesMap(version);
    raiseGameEvent("onProtocolVersionChange", version);
}

void Game::setClientVersion(int version)
{
    if(version == m_clientVersion)
        return;
    checkVersionChange({"client", "Client"}, version);
    // Replaces the whole set, so setFeature calls meant to adjust a version must come after this
    // one, for instance from the event's handler.
    m_features = ClientVersionTable::featuresFor(version);
    m_clientVersion = version;
    raiseGameEvent("onClientVersionChange", version);
}

void Game::checkFeature(Qzc::GameFeature feature)
{
    // getFeature relies on this throwing, since the bitset's operator[] that it uses next does no
    // range check.
    if(feature < 0 || feature >= Qzc::kGameFeatureCount)
        stdext::throw_exception(stdext::format("invalid game feature %d", static_cast<int>(feature)));
}

void Game::setFeature(Qzc::GameFeature feature, bool enabled)
{
    checkFeature(feature);
    m_features.set(feature, enabled);
}

Game::Game() : m_pingSentAt(stdext::micros()) {}
// Defined here, where Creature and Container are included; game.h only forward-declares them.
Game::~Game() = default;

void Game::setLocalPlayer(const CreaturePtr& player)
{
    m_localPlayer = player;
}

std::string Game::formatCreatureName(const std::string& name) const
{
    std::string formatted = name;
    // The empty test guards the access to the first character below.
    if(!getFeature(Qzc::CapitalisedNames) || formatted.empty())
        return formatted;
    formatted[0] = stdext::toupper(formatted[0]);
    // Only a space starts a new word and other letters keep their case: "dark half-elf" becomes
    // "Dark Half-elf".
    for(size_t i = 1; i < formatted.size(); ++i)
        if(formatted[i - 1] == ' ')
            formatted[i] = stdext::toupper(formatted[i]);
    return formatted;
}
