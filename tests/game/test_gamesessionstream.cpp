// The session over a stream it cannot read on, and under a flood of valid frames.
#include <functional>

#include <boost/asio/error.hpp>

#include <tests/game/sessionfixture.h>
#include <tests/support/luarunner.h>
#include <framework/core/eventdispatcher.h>
#include <framework/net/connection.h>
#include <framework/net/errortext.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace {

namespace rec = fgs::records;

class GameSessionStreamTest : public GameSessionTest
{
protected:
    // Logs in to a fresh server that runs the scenario after reading the login.
    void loginTo(const std::function<void(fgs::Scenario&)>& answer)
    {
        fgs::Scenario scenario;
        scenario.expect("10 login");
        answer(scenario);
        g_game.setProtocolVersion(1000);
        startServer(currentSession(), scenario);
        g_game.loginWorld("account", "secret", "World", "127.0.0.1", m_server->port(), "Hero", "", "");
    }

    static int pings() { return std::stoi(test::evalLua("pings")); }
};

TEST_F(GameSessionStreamTest, AStreamThatCannotBeReadEndsTheSessionAsALostConnectionDoes)
{
    // The first world record starts the game; the fault comes after it.
    const std::string start = rec::worldLight(5, 215);
    struct Case
    {
        const char* name;
        Qzc::GameFeature feature;
        std::function<void(fgs::Scenario&)> answer;
        const char* logged; // null: the fault has its own event and logs nothing
        const char* events;
    };
    const std::vector<Case> cases = {
        {"unhandled opcode", Qzc::MessageChecksum, [&](fgs::Scenario& s) { s.send(start).send("\x63"); },
         "unhandled opcode 99", "onGameStart() onGameEnd()"},
        {"random login answer", Qzc::GameFeature(-1),
         [](fgs::Scenario& s) { s.send(std::string("\xc3\x5a\x11\x07\xee\x02\x9b", 7)); }, "unhandled opcode 195",
         "onGameStart() onGameEnd()"},
        {"random first message against its size", Qzc::FirstMessageSize,
         [](fgs::Scenario& s) { s.send(std::string("\x07\x00\x5a\x11", 4)); }, "invalid message size", ""},
        {"bad checksum", Qzc::MessageChecksum,
         [&](fgs::Scenario& s) { s.send(start).raw(std::string("\x05\x00\x01\x02\x03\x04\x82", 7)); },
         "got a network message with invalid checksum", "onGameStart() onGameEnd()"},
        {"zero-length frame with checksum", Qzc::MessageChecksum,
         [&](fgs::Scenario& s) { s.send(start).raw(std::string("\x00\x00", 2)); }, "Protocol::internalRecvData",
         "onGameStart() onGameEnd()"},
        {"frame longer than the buffer", Qzc::GameFeature(-1),
         [&](fgs::Scenario& s) { s.send(start).raw("\xff\xff" + std::string(65535, '\x19')); },
         "Protocol::internalRecvHeader", "onGameStart() onGameEnd()"},
        // Refused from its header alone: the session does not wait for bytes that cannot fit.
        {"header of a frame one past the buffer", Qzc::GameFeature(-1),
         [&](fgs::Scenario& s) { s.send(start).raw("\xf9\xff\x19"); }, "Protocol::internalRecvHeader",
         "onGameStart() onGameEnd()"},
        {"login answer before pairing", Qzc::GameFeature(-1), [](fgs::Scenario& s) { s.send("\x0a"); }, nullptr,
         "onLoginError(Paired itemization server required.)"},
    };
    // The pumps below run the network only, never the connection check: what ends the session
    // is the fault itself.
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), feature == c.feature);
        StdoutCapture log;
        loginTo(c.answer);
        ASSERT_TRUE(nettest::pumpUntil([] { return !g_game.getProtocolGame(); }, 20000)) << log.text();
        EXPECT_EQ(events(), c.events);
        EXPECT_FALSE(g_game.isOnline());
        EXPECT_FALSE(g_game.isLogging());
        if(c.logged) {
            EXPECT_EQ(log.count(c.logged), 1u) << log.text();
        }
        EXPECT_TRUE(m_server->faults().empty()) << m_server->faults().front();

        // A second login to a good server goes out and is read.
        loginTo([](fgs::Scenario&) {});
        ASSERT_TRUE(nettest::pumpUntil([this] { return m_server->waitForLines(1, 0); }));
        g_game.cancelLogin();
        events();
    }
}

TEST_F(GameSessionStreamTest, ACutWithoutCloseNotificationIsAReset)
{
    loginTo([](fgs::Scenario& s) { s.cut(); });
    ASSERT_TRUE(nettest::pumpUntil([] { return !g_game.getProtocolGame(); }));
    // Scripts see the system's own number and text for a reset.
    const boost::system::error_code reset = boost::asio::error::connection_reset;
    EXPECT_EQ(events(), "onConnectionError(" + net::errorText(reset) + "," + std::to_string(reset.value()) + ")");
}

TEST_F(GameSessionStreamTest, AFloodOfFramesLeavesTheDispatcherRunningAndLosesNoFrame)
{
    // Every frame is a server ping, which the client counts and answers.
    const int frames = 8 * Connection::kPollHandlerLimit;
    test::runLua("pings = 0 function g_game.onPing() pings = pings + 1 end");
    loginTo([&](fgs::Scenario& s) { s.flood(rec::keepAlive(30), frames); });
    ASSERT_TRUE(nettest::pumpUntil([] { return pings() > 0; }, 20000));

    int pingsWhenRun = -1;
    g_dispatcher.addEvent([&] { pingsWhenRun = pings(); });
    // One turn of the frame loop: network, events, network. A frame takes at least two handlers.
    Connection::poll();
    g_dispatcher.poll();
    EXPECT_GE(pingsWhenRun, 1);
    EXPECT_LE(pingsWhenRun, Connection::kPollHandlerLimit);

    ASSERT_TRUE(nettest::pumpUntil(
        [&] {
            g_dispatcher.poll();
            return m_server->waitForLines(frames + 1, 0);
        },
        120000));
    EXPECT_EQ(pings(), frames);
    const std::vector<std::string> log = m_server->log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("30", 0) == 0; }),
              frames);
}

} // namespace
