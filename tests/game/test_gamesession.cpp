/*
 * Plays whole sessions of g_game against the fixture's server: login, game start, pings, silence
 * and the different ways a game ends. Tests that depend on time replace the clock by a ManualClock
 * and move it forward by hand. Results are read through sent(), for what the client sent, and
 * events(), for the Lua events; where their result is ignored, the call only clears what earlier
 * steps left.
 */
#include <boost/asio/error.hpp>

#include <framework/net/errortext.h>
#include <tests/game/sessionfixture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>

namespace {

TEST_F(GameSessionTest, LoginStoresTheNamesAndTheGameStartSendsTheModes)
{
    // Without a protocol version loginWorld throws, and the refused attempt must not stand in the
    // way of the login() that follows.
    g_game.setProtocolVersion(0);
    EXPECT_THROW(g_game.loginWorld("a", "b", "W", "127.0.0.1", 1, "C", "", ""), stdext::exception);
    login();
    EXPECT_TRUE(g_game.isLogging());
    EXPECT_EQ(g_game.getCharacterName(), "Hero");
    EXPECT_EQ(g_game.getWorldName(), "World");
    EXPECT_EQ(g_game.getProtocolGame()->getAccountName(), "account");
    EXPECT_TRUE(g_game.getLocalPlayer()->isLocalPlayer());
    // A second login is refused while the first is still under way.
    EXPECT_THROW(g_game.loginWorld("a", "b", "W", "127.0.0.1", 1, "C", "", ""), stdext::exception);
    g_game.processPendingGame();
    g_game.processGameStart();
    EXPECT_TRUE(g_game.isOnline());
    EXPECT_FALSE(g_game.isLogging());
    // The first entry answers the pending game, the second comes from the game start and carries
    // the modes.
    EXPECT_EQ(sent(), (std::vector<std::string>{"15 enterGame", "160 changeFightModes 2 0 1"}));
    EXPECT_EQ(events(), "onPendingGame() onGameStart()");
    g_game.forceLogout();
    EXPECT_EQ(events(), "onGameEnd()");
    EXPECT_EQ(g_game.getProtocolGame(), nullptr);
    EXPECT_EQ(g_game.getCharacterName(), "");
}

TEST_F(GameSessionTest, ALogoutEndsTheStreamWithACloseNotification)
{
    login();
    g_game.processGameStart();
    g_game.forceLogout();
    // The close travels over a real connection, so the dispatcher has to be pumped until the
    // server has seen it.
    ASSERT_TRUE(nettest::pumpUntil([this] { return m_server->clientClosed(); }));
    EXPECT_TRUE(m_server->clientSentCloseNotify());
    // rfind with position 0 tests for a prefix. The logout must be the last entry, sent before the
    // stream was closed.
    EXPECT_EQ(m_server->log().back().rfind("20 logout", 0), 0u);
}

TEST_F(GameSessionTest, PingIsMeasuredAndGetPingShowsAnOverdueWait)
{
    g_game.enableFeature(Qzc::PingByExtendedOpcode);
    login();
    // The client uses extended opcodes only after this record from the server, and the ping below
    // is sent as one.
    m_server->push(fgs::records::extendedOpcode(0, ""));
    ASSERT_TRUE(nettest::pumpUntil([] { return g_game.getProtocolGame()->extendedOpcodesEnabled(); }));
    // Starts at the current time so that times already noted during the login do not lie in the
    // future.
    ManualClock clock(stdext::millis());
    g_game.processGameStart();
    sent();
    // No ping has been answered yet, which is reported as -1.
    EXPECT_EQ(g_game.getPing(), -1);
    advanceAndPump(clock, 1000, 10);
    EXPECT_EQ(sent(), (std::vector<std::string>{"50 extendedOpcode 2 \"\""}));
    clock.advance(40);
    g_game.processPingBack();
    EXPECT_EQ(g_game.getPing(), 40);
    clock.advance(260);
    // 40 + 260 = 300 ms since the ping was sent, which is more than the 40 measured, so the longer
    // wait is shown.
    EXPECT_EQ(g_game.getPing(), 300);
    EXPECT_EQ(events(), "onGameStart() onPingBack(40)");
    // A second answer nobody asked for replaces the pending ping instead of adding one.
    g_game.processPingBack();
    advanceAndPump(clock, 2000, 10);
    EXPECT_TRUE(sent().empty());
}

TEST_F(GameSessionTest, APingHandlerSetAfterPingsThatHadNoneIsCalled)
{
    // The function is kept under the global late, so that it can be put in place later without
    // defining it again.
    test::runLua("g_game.onPing = nil late = function() events[#events + 1] = 'late()' end");
    g_game.processPing();
    g_game.processPing();
    test::runLua("g_game.onPing = late");
    g_game.processPing();
    test::runLua("g_game.onPing = nil");
    g_game.processPing();
    g_game.processPing();
    // Set by the engine, without a script running in between.
    g_lua.getGlobal("g_game");
    // Pushed on top of the g_game table: setField takes the function off the stack, and pop then
    // removes the table, leaving the stack as it was.
    g_lua.getGlobal("late");
    g_lua.setField("onPing");
    g_lua.pop();
    g_game.processPing();
    // Of the six pings only the third and the last found a handler; the others pass without an
    // event or an error.
    EXPECT_EQ(events(), "late() late()");
}

TEST_F(GameSessionTest, AnEarlyAnswerIsInvalidAndStopsThePings)
{
    login();
    ManualClock clock(stdext::millis());
    g_game.enableFeature(Qzc::PingByExtendedOpcode);
    g_game.processGameStart();
    sent();
    StdoutCapture log;
    // No ping has been sent yet, so there is no time to measure: the answer is logged and reported
    // to Lua as -1.
    g_game.processPingBack();
    EXPECT_EQ(log.count("got an invalid ping from server"), 1u);
    EXPECT_EQ(events(), "onGameStart() onPingBack(-1)");
    advanceAndPump(clock, 3000, 10);
    EXPECT_TRUE(sent().empty());
}

TEST_F(GameSessionTest, SilenceIsReportedOnceAndTakenBackByDataAndByTheGameEnd)
{
    login();
    // The clock is taken over at the last activity, however long the login took.
    ManualClock clock(g_game.getProtocolGame()->getConnection()->getActivityTime() / 1000);
    g_game.processGameStart();
    events();
    // The limit lies between the two steps: 4900 ms of silence are still fine, 4900 + 1000 = 5900
    // ms are not.
    advanceAndPump(clock, 4900, 10);
    EXPECT_TRUE(g_game.isConnectionOk());
    advanceAndPump(clock, 1000, 10);
    EXPECT_FALSE(g_game.isConnectionOk());
    // Further silence must not raise the event again.
    advanceAndPump(clock, 3000, 10);
    EXPECT_EQ(events(), "onConnectionFailing(true)");
    m_server->push(fgs::records::droppedPair(0, 0));
    ASSERT_TRUE(nettest::pumpUntil([] { return g_game.isConnectionOk(); }));
    advanceAndPump(clock, 2000, 10);
    EXPECT_EQ(events(), "onConnectionFailing(false)");
    // The report can be raised anew after a recovery, here with 2000 + 6000 = 8000 ms since the
    // last data.
    advanceAndPump(clock, 6000, 10);
    EXPECT_EQ(events(), "onConnectionFailing(true)");
    // Ending the game while the connection counts as failing takes the report back, after
    // onGameEnd.
    g_game.processGameEnd();
    EXPECT_EQ(events(), "onGameEnd() onConnectionFailing(false)");
}

TEST_F(GameSessionTest, ThePeersCloseEndsTheGameWithoutAnError)
{
    login(true);
    g_game.processGameStart();
    events();
    // The client does nothing to end this game; the wait is over once the peer's close has made
    // g_game drop its protocol.
    ASSERT_TRUE(nettest::pumpUntil([] { return !g_game.getProtocolGame(); }));
    EXPECT_EQ(events(), "onGameEnd()");
}

TEST_F(GameSessionTest, AnyOtherErrorIsReportedBeforeTheGameEnds)
{
    login();
    g_game.processGameStart();
    events();
    // The error is made up here and handed in directly, so the connection itself need not break.
    const boost::system::error_code reset = boost::asio::error::connection_reset;
    g_game.processConnectionError(reset);
    // Text and number of the error differ between platforms, so the expectation is built from the
    // same error code.
    EXPECT_EQ(events(),
              "onConnectionError(" + net::errorText(reset) + "," + std::to_string(reset.value()) + ") onGameEnd()");
    EXPECT_EQ(g_game.getProtocolGame(), nullptr);
    EXPECT_FALSE(g_game.isConnectionOk());
}

} // namespace
