/*
 * Covers the ping traffic between client and server and the extended opcodes that can carry it.
 * Each test logs in to the fake server, drops what the login sent with sent(), then pushes records
 * or calls the protocol and looks at three places: the messages the server received, the script
 * events and the captured log. sent() and events() hand over what has gathered and start again, so
 * a check sees only what came after the previous one.
 */
#include <tests/game/protocolgamefixture.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace {

namespace rec = fgs::records;

TEST_F(ProtocolGameTest, KeepAliveOpcodesSwapWithTheClientInitiatedPing)
{
    // Only the opcodes coming from the server swap. By default 30 is its ping and 29 its answer;
    // with feature 24 it is the other way round. The client sends 29 for a ping and 30 for an
    // answer in both modes.
    for(const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        loginTo(session(1000, reversed ? std::set<int>{24} : std::set<int>{}));
        sent();
        protocol()->sendPing();
        EXPECT_EQ(sent(), (std::vector<std::string>{"29 ping"}));
        // The server's ping is answered; its answer to ours raises the ping-back event.
        m_server->push(rec::keepAlive(reversed ? 29 : 30));
        ASSERT_TRUE(waitForEvent());
        EXPECT_EQ(events(), "onPing()");
        EXPECT_EQ(sent(), (std::vector<std::string>{"30 pingBack"}));
        StdoutCapture log;
        m_server->push(rec::keepAlive(reversed ? 30 : 29));
        ASSERT_TRUE(waitForEvent());
        // Only the start of the event is compared, since its argument depends on the measured
        // time.
        EXPECT_EQ(events().rfind("onPingBack(", 0), 0u);
        endSession();
    }
}

TEST_F(ProtocolGameTest, EveryPingOfAFrameFullOfThemIsAnsweredAndRaisesItsEvent)
{
    constexpr int kPings = 500;
    loginTo(session(1000, {}));
    m_server->push(rec::pairing());
    sent();
    test::runLua("pings = 0 function g_game.onPing() pings = pings + 1 end");
    // All 500 pings go out in one push, so the client has to answer each of them while it works
    // through a single frame.
    std::string frame;
    for(int i = 0; i < kPings; ++i)
        frame += rec::keepAlive(30);
    m_server->push(frame);
    ASSERT_TRUE(nettest::pumpUntil([] { return test::evalLua("pings") == std::to_string(kPings); }));
    EXPECT_EQ(sent(), std::vector<std::string>(kPings, "30 pingBack"));
}

TEST_F(ProtocolGameTest, UnaskedPingAnswersBetweenOtherFaultsOfAFrameLogTheFirstAndACount)
{
    constexpr int kPairs = 1000;
    loginTo(session(1000, {}));
    m_server->push(rec::pairing());
    test::runLua("pingBacks = 0 function g_game.onPingBack() pingBacks = pingBacks + 1 end");
    std::string frame;
    // Alternating two kinds of fault shows that they are counted separately: a fault of the other
    // kind in between does not start the count again.
    for(int i = 0; i < kPairs; ++i)
        frame += rec::creatureLight(0x50000000 + static_cast<uint32_t>(i), 3, 215) + rec::keepAlive(29);
    StdoutCapture log;
    m_server->push(frame);
    ASSERT_TRUE(nettest::pumpUntil([] { return test::evalLua("pingBacks") == std::to_string(kPairs); }));
    // The two matches are the first fault in full and the line that counts the other 999. All 1000
    // answers still raise their event.
    EXPECT_EQ(log.count("got an invalid ping from server"), 2u);
    EXPECT_EQ(log.count("got an invalid ping from server: 999 more in this message"), 1u);
    EXPECT_EQ(log.count("could not get creature"), 2u);
}

TEST_F(ProtocolGameTest, ExtendedOpcodesWaitForTheServerAndCarryThePing)
{
    loginTo(session(1000, {25}));
    sent();
    StdoutCapture log;
    // With feature 25 a ping travels as extended opcode 2, so it is refused like any other
    // extended opcode until the server has sent opcode 0.
    protocol()->sendPing();
    protocol()->sendExtendedOpcode(7, "early");
    EXPECT_EQ(log.count("Unable to send extended opcode 2, extended opcodes are not enabled"), 1u);
    EXPECT_EQ(log.count("Unable to send extended opcode 7, extended opcodes are not enabled"), 1u);
    EXPECT_TRUE(sent().empty());

    test::runLua(R"(
        g_game.getProtocolGame().onExtendedOpcode = function(self, opcode, buffer)
            events[#events + 1] = 'hook(' .. opcode .. ',' .. buffer .. ')'
        end
    )");
    m_server->push(rec::extendedOpcode(0, "ignored") + rec::extendedOpcode(2, "") + rec::extendedOpcode(7, "hi"));
    // Three records give two events: opcode 0 only enables sending, 2 raises the ping-back event
    // and 7 reaches the hook.
    ASSERT_TRUE(nettest::pumpUntil([] { return test::evalLua("#events") == "2"; }));
    EXPECT_EQ(events().substr(0, 11), "onPingBack(");
    protocol()->sendPing();
    EXPECT_EQ(sent(), (std::vector<std::string>{"50 extendedOpcode 2 \"\""}));
}

TEST_F(ProtocolGameTest, HookSeesOtherExtendedOpcodesOnly)
{
    loginTo(session(1000, {}));
    test::runLua(R"(
        g_game.getProtocolGame().onExtendedOpcode = function(self, opcode, buffer)
            events[#events + 1] = 'hook(' .. opcode .. ',' .. buffer .. ')'
        end
    )");
    // Without feature 25 opcode 0 is still kept from the hook, while 7 and 255 are passed on, so
    // the wait is for two events.
    m_server->push(rec::extendedOpcode(0, "x") + rec::extendedOpcode(7, "hi") + rec::extendedOpcode(255, ""));
    ASSERT_TRUE(nettest::pumpUntil([] { return test::evalLua("#events") == "2"; }));
    EXPECT_EQ(events(), "hook(7,hi) hook(255,)");
}

TEST_F(ProtocolGameTest, WhileTheBotCheckRefusesThePingStillLeavesAndItsAnswerDoesNot)
{
    loginTo(session(1000, {}));
    // The guard concerns calls that come from Lua. Binding the two methods as global functions
    // sends them down that path, which a direct C++ call would not take.
    g_lua.bindGlobalFunction("pingFromScript", [] { g_game.getProtocolGame()->sendPing(); });
    g_lua.bindGlobalFunction("pingBackFromScript", [] { g_game.getProtocolGame()->sendPingBack(); });
    // The game start lowers and raises the call guard, as every engine call into scripts does.
    g_game.processGameStart();
    // Discards whatever the login and the game start sent, so that the next check sees only the
    // two script calls.
    sent();
    StdoutCapture log;
    test::runLua("pingBackFromScript() pingFromScript()");
    EXPECT_EQ(sent(), (std::vector<std::string>{"29 ping"}));
    EXPECT_EQ(log.count("caught a lua call to a bot protected game function, the call was cancelled"), 1u);
}

} // namespace
