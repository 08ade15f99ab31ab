// The session's life: state reset, login and logout, game start and end, the ping cycle, the
// connection check and connection errors.
#include <client/game/game.h>

#include <boost/asio/error.hpp>

#include <client/game/abilitystate.h>
#include <client/game/gameevent.h>
#include <client/map/map.h>
#include <client/objects/container.h>
#include <client/objects/localplayer.h>
#include <client/objects/localplayeractions.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/errortext.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/time.h>

namespace {

// With one check a second and a limit of five, a silent connection is reported after about five to
// six seconds.
constexpr int kConnectionCheckMillis = 1000;
// Silence longer than this counts as a failing connection.
constexpr stdext::ticks_t kConnectionSilenceMicros = 4999999;

const char* const kInvalidPingText = "got an invalid ping from server";

// A server may send a frame full of pings, or of answers to pings.
FrequentGameEvent s_onPing("onPing");
FrequentGameEvent s_onPingBack("onPingBack");

// A missing connection, or one not connected yet, does not count as silent, so a login still under
// way is not reported. Silence of exactly 5000000 microseconds is already too long.
bool silentTooLong(const ConnectionPtr& connection)
{
    return connection && connection->isConnected() &&
           stdext::micros() - connection->getActivityTime() > kConnectionSilenceMicros;
}

} // namespace

// The player's code reaches the game only through these callbacks. They capture this, so terminate
// has to take them out again before the game goes away.
void Game::init()
{
    resetGameStates();
    LocalPlayerActions actions;
    actions.canPerformGameAction = [this] { return canPerformGameAction(); };
    actions.walk = [this](Qzc::Direction direction) { return walk(direction); };
    actions.autoWalk = [this](const std::vector<Qzc::Direction>& directions) { autoWalk(directions); };
    actions.stop = [this] { stop(); };
    actions.rescheduleHeldWalk = [this] { scheduleHeldStep(); };
    LocalPlayerActions::install(std::move(actions));
}

void Game::terminate()
{
    // Taken out first, so the player's code cannot start a walk while the state is being cleared.
    LocalPlayerActions::install({});
    resetGameStates();
    // The connection's handlers hold the protocol: a session still open at the stop is closed
    // here, or the two would keep each other alive.
    if(m_protocolGame)
        m_protocolGame->disconnect();
    m_protocolGame = nullptr;
}

void Game::closeContainers()
{
    for(const auto& [id, container] : m_containers)
        if(container)
            container->onClose();
}

// Runs at start, before each login, at game end and at the stop, so it must cope with a state that
// is already clear. It leaves the connection, the protocol version and the two names alone.
void Game::resetGameStates()
{
    m_safeFight = true;
    m_canReportBugs = false;
    m_online = false;
    m_denyBotCall = false;
    m_dead = false;
    m_serverBeat = 50;
    m_seq = 0;
    // Marks the ping as not measured yet; getPing hands the -1 on.
    m_ping = -1;
    m_fightMode = 2;
    m_chaseMode = 0;
    m_pvpMode = 0;
    // The fields are cleared directly and not through the setters, so no change events are raised
    // during a reset.
    m_followingCreature = nullptr;
    m_attackingCreature = nullptr;
    m_localPlayer = nullptr;
    m_pingsSent = 0;
    m_pingsReceived = 0;
    m_unjustifiedPoints = {};
    // Has to come before the map is cleared below, or the containers would vanish without their
    // onClose.
    closeContainers();
    // The loop takes addresses so that it can null the members themselves after cancelling.
    for(ScheduledEventPtr* event : {&m_pingEvent, &m_walkEvent, &m_keyWalkEvent}) {
        if(*event)
            (*event)->cancel();
        *event = nullptr;
    }
    m_heldKey = -1;
    if(m_checkConnectionEvent)
        m_checkConnectionEvent->cancel();
    m_checkConnectionEvent = nullptr;
    m_containers.clear();
    m_vips.clear();
    m_gmActions.clear();
    g_map.resetAwareRange();
    abilityState().reset();
}

void Game::loginWorld(const std::string& account, const std::string& password, const std::string& worldName,
                      const std::string& worldHost, int worldPort, const std::string& characterName,
                      const std::string& authenticatorToken, const std::string& sessionKey)
{
    if(m_protocolGame || m_online)
        stdext::throw_exception("Unable to login into a world while already online or logging.");
    if(m_protocolVersion == 0)
        stdext::throw_exception("Must set a valid game protocol version before logging.");
    // Must stay ahead of the player's creation, since the reset clears m_localPlayer.
    resetGameStates();
    LocalPlayerPtr player(new LocalPlayer);
    player->setName(characterName);
    m_localPlayer = player;
    m_protocolGame = ProtocolGamePtr(new ProtocolGame);
    m_protocolGame->login(account, password, worldHost, static_cast<uint16>(worldPort), characterName,
                          authenticatorToken, sessionKey);
    m_characterName = characterName;
    m_worldName = worldName;
}

// The logout message goes out before the connection is dropped. With no connection this still ends
// a running game.
void Game::cancelLogin()
{
    if(m_protocolGame)
        m_protocolGame->sendLogout();
    processDisconnect();
}

void Game::forceLogout()
{
    if(!m_online)
        return;
    m_protocolGame->sendLogout();
    processDisconnect();
}

void Game::safeLogout()
{
    if(m_online && m_protocolGame)
        m_protocolGame->sendLogout();
}

// An error that arrives after the protocol has been let go is ignored. A plain end of stream, the
// server closing the connection, raises no error event but ends the session all the same.
void Game::processConnectionError(const boost::system::error_code& error)
{
    if(!m_protocolGame)
        return;
    if(error != boost::asio::error::eof)
        raiseGameEvent("onConnectionError", net::errorText(error), error.value());
    processDisconnect();
}

// The game end comes first, so its handlers run while the protocol still exists. During a login,
// with no game online, only the connection is dropped.
void Game::processDisconnect()
{
    if(m_online)
        processGameEnd();
    if(m_protocolGame) {
        m_protocolGame->disconnect();
        m_protocolGame = nullptr;
    }
}

void Game::processGameStart()
{
    m_online = true;
    // Tells the server the stored modes; after a fresh login these are the defaults of the reset.
    if(m_protocolGame)
        m_protocolGame->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    unguarded([] { raiseGameEvent("onGameStart"); });
    if(getFeature(Qzc::ReversedPing) || getFeature(Qzc::PingByExtendedOpcode))
        schedulePing();
    m_checkConnectionEvent = g_dispatcher.cycleEvent([this] { checkConnection(); }, kConnectionCheckMillis);
}

// Raises the event on a change only: m_connectionFailWarned remembers the last report, so ten
// silent seconds give one warning, and the first good check after them one all-clear.
void Game::checkConnection()
{
    const bool failing = !m_protocolGame || silentTooLong(m_protocolGame->getConnection());
    if(failing && !m_connectionFailWarned) {
        m_connectionFailWarned = true;
        raiseGameEvent("onConnectionFailing", true);
    } else if(!failing && m_connectionFailWarned) {
        m_connectionFailWarned = false;
        raiseGameEvent("onConnectionFailing", false);
    }
}

bool Game::isConnectionOk() const
{
    return m_protocolGame && !silentTooLong(m_protocolGame->getConnection());
}

void Game::processGameEnd()
{
    // Cleared before the event, so a handler that calls forceLogout returns at once instead of
    // ending the game twice.
    m_online = false;
    raiseGameEvent("onGameEnd");
    // Takes back an open warning, as the check that would do so is cancelled by the reset.
    if(m_connectionFailWarned) {
        m_connectionFailWarned = false;
        raiseGameEvent("onConnectionFailing", false);
    }
    resetGameStates();
    m_worldName.clear();
    m_characterName.clear();
    g_map.cleanDynamicThings();
}

// Sends only when the counts of pings and answers are equal, so a measured time belongs to exactly
// one ping.
void Game::ping()
{
    if(!m_protocolGame || !m_protocolGame->isConnected() || m_pingsSent != m_pingsReceived)
        return;
    unguarded([this] { m_protocolGame->sendPing(); });
    ++m_pingsSent;
    m_pingSentAt = stdext::micros();
}

// One ping pending at most, due the ping delay after the latest answer. A pending event is kept
// and moves itself on when it falls due before that time: answers the server sends unasked make
// no event each.
void Game::schedulePing()
{
    m_pingDueAt = g_clock.millis() + m_pingDelay;
    if(m_pingEvent && !m_pingEvent->isExecuted() && !m_pingEvent->isCanceled())
        return;
    m_pingEvent = g_dispatcher.scheduleEvent([this] { pingWhenDue(); }, m_pingDelay);
}

// Take a delay of 1000: an event set at 0 falls due at 1000, but an answer at 400 has moved the
// time to 1400. The event finds itself 400 early and schedules itself again for the rest.
void Game::pingWhenDue()
{
    const stdext::ticks_t early = m_pingDueAt - g_clock.millis();
    if(early > 0) {
        // Kept in m_pingEvent so that a reset can cancel the renewed event as well.
        m_pingEvent = g_dispatcher.scheduleEvent([this] { pingWhenDue(); }, static_cast<int>(early));
        return;
    }
    ping();
}

// Keeps the cycle going, since each answer schedules the next ping. The time is taken only when
// the counts match: 42500 microseconds give 42 ms. Otherwise the former value stays and is the one
// handed to Lua.
void Game::processPingBack()
{
    ++m_pingsReceived;
    if(m_pingsReceived == m_pingsSent)
        m_ping = (stdext::micros() - m_pingSentAt) / 1000;
    else if(MessageFaults::admitParsed(kInvalidPingText))
        g_logger.error(kInvalidPingText);
    s_onPingBack.raise(m_ping);
    schedulePing();
}

int64 Game::getPing() const
{
    if(m_ping < 0)
        return -1;
    return std::max<int64>(m_ping, (stdext::micros() - m_pingSentAt) / 1000);
}

void Game::processPing()
{
    s_onPing.raise();
    unguarded([this] {
        // Tested at the moment of sending, since a handler of the event may have ended the
        // session.
        if(m_protocolGame)
            m_protocolGame->sendPingBack();
    });
}

// Only reports: the connection is neither closed nor reset here.
void Game::processLoginError(const std::string& error)
{
    raiseGameEvent("onLoginError", error);
}

void Game::processLoginAdvice(const std::string& message)
{
    raiseGameEvent("onLoginAdvice", message);
}

void Game::processLoginWait(const std::string& message, int time)
{
    raiseGameEvent("onLoginWait", message, time);
}

void Game::processUpdateNeeded(const std::string& signature)
{
    raiseGameEvent("onUpdateNeeded", signature);
}

void Game::processLoginToken(bool unknown)
{
    raiseGameEvent("onLoginToken", unknown);
}

void Game::processLogin()
{
    raiseGameEvent("onLogin");
}

// Changes no state: the pending mark lives in the protocol.
void Game::processPendingGame()
{
    raiseGameEvent("onPendingGame");
    // The pointer is tested after the event, because a handler may have called cancelLogin, which
    // lets the protocol go.
    if(m_protocolGame)
        m_protocolGame->sendEnterGame();
}

void Game::processEnterGame()
{
    raiseGameEvent("onEnterGame");
}
