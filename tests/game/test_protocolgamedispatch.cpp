/*
 * Drives ProtocolGame's message loop through a real connection to the fake server: pairing, the
 * login answer, the start of the game, the script hook and the handling of bad records. A test
 * logs in, pushes one or more records as a message, pumps the network until a visible effect, and
 * compares the Lua events, the lines sent to the server and the log. events() and sent() empty
 * their lists when read, so each comparison covers what happened since the one before. Tests that
 * log in repeatedly call endSession between rounds.
 */
#include <client/arena/arenaclient.h>
#include <client/objects/localplayer.h>
#include <tests/support/calllog.h>
#include <tools/net/fakegameserver/bytes.h>
#include <tests/game/protocolgamefixture.h>

namespace {

namespace rec = fgs::records;

// The open PvP situations outlive the game reset: a value other than an earlier test's raises
// its change event whatever ran before.
uint8_t freshPvpSituations(int step = 1)
{
    // Wraps within a byte: with 255 stored, step 1 gives 0 and step 2 gives 1. Different steps
    // give different values, so two records in a row each raise their event.
    return static_cast<uint8_t>((g_game.getOpenPvpSituations() + step) % 256);
}

std::string parseError(int unread, int opcode, int prev, const std::string& what)
{
    // The unread count covers the bytes behind the failing opcode: 99 followed by 1, 2, 3 gives 3
    // when no handler takes them.
    return "ProtocolGame parse message exception (" + std::to_string(unread) + " bytes unread, last opcode is " +
           std::to_string(opcode) + ", prev opcode is " + std::to_string(prev) + "): " + what;
}

TEST_F(ProtocolGameTest, LoginBeforePairingIsRefusedWithoutAnErrorLog)
{
    const fgs::SessionConfig config = session(1000, {});
    loginTo(config);
    StdoutCapture log;
    m_server->push(rec::loginAnswer(config, {}, 10));
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(events(), "onLoginError(Paired itemization server required.)");
    // The refusal reaches the user as a login error, so it is not also logged as a failed parse.
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

TEST_F(ProtocolGameTest, ASecondPairingOrAnotherProtocolFailsTheMessage)
{
    // The second round pairs once but with protocol 3; both rounds fail with the same text.
    for(const std::string& pairing : {rec::pairing() + rec::pairing(), rec::pairing(3)}) {
        loginTo(session(1000, {}));
        StdoutCapture log;
        m_server->push(pairing);
        ASSERT_TRUE(waitForClose());
        EXPECT_EQ(log.count("): Unsupported itemization protocol"), 1u) << log.text();
        endSession();
    }
}

TEST_F(ProtocolGameTest, WithoutThePendingStepTheFirstGameRecordStartsTheGameOnce)
{
    const fgs::SessionConfig config = session(1000, {});
    loginTo(config);
    // Drops the lines that the login itself sent.
    sent();
    const uint8_t first = freshPvpSituations(), second = freshPvpSituations(2);
    m_server->push(rec::pairing() + rec::loginAnswer(config, {}, 10) + rec::pvpSituations(first) +
                   rec::pvpSituations(second));
    // The second value is set by the last record, so the whole message has been read by then.
    ASSERT_TRUE(nettest::pumpUntil([second] { return g_game.getOpenPvpSituations() == second; }));
    EXPECT_TRUE(protocol()->isPaired());
    EXPECT_EQ(events(), "onLogin() onGameStart() onOpenPvpSituationsChange(" + std::to_string(first) +
                            ") onOpenPvpSituationsChange(" + std::to_string(second) + ")");
    EXPECT_EQ(sent(), (std::vector<std::string>{"160 changeFightModes 2 0 1"}));
    // The game is already running, so this raises its own event but neither starts the game again
    // nor sends the fight modes a second time.
    m_server->push(rec::enterGame());
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(events(), "onEnterGame()");
    EXPECT_TRUE(sent().empty());
}

TEST_F(ProtocolGameTest, WithThePendingStepTheGameStartsAtEnterGame)
{
    // Feature 35 switches the pending step on.
    loginTo(session(1000, {35}));
    sent();
    m_server->push(rec::pairing() + rec::pendingGame());
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(events(), "onPendingGame()");
    EXPECT_EQ(sent(), (std::vector<std::string>{"15 enterGame"}));
    // The first enterGame starts the game and sends the fight modes; the second only raises its
    // event.
    m_server->push(rec::pvpSituations(1) + rec::enterGame() + rec::enterGame());
    ASSERT_TRUE(nettest::pumpUntil([] { return g_game.isOnline(); }));
    EXPECT_EQ(sent(), (std::vector<std::string>{"160 changeFightModes 2 0 1"}));
    // Records above 50 start nothing here, and the pending player takes no game records yet.
    EXPECT_EQ(events(), "onEnterGame() onGameStart() onEnterGame()");
}

TEST_F(ProtocolGameTest, TheScriptHookReplacesANativeHandlerOnlyWhenItSaysSo)
{
    loginTo(session(1000, {35}));
    m_server->push(rec::pairing());
    // For opcode 22 the hook reads two bytes and returns false. The native handler still gets the
    // record from its beginning, as onLoginWait(wait,5) shows. Returning true for 200 skips the
    // native handler, and for other opcodes the hook returns nothing, which counts as false.
    test::runLua(R"(
        g_game.getProtocolGame().onOpcode = function(self, opcode, msg)
            if opcode == 22 then msg:getU16() return false end
            if opcode == 200 then msg:getU16() return true end
        end
    )");
    StdoutCapture log;
    m_server->push(rec::loginWait("wait", 5) + rec::loginAdvice("a") + fgs::ByteWriter().u8(200).u16(7).bytes() +
                   fgs::ByteWriter().u8(99).u8(1).u8(2).u8(3).bytes());
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(events(), "onLoginWait(wait,5) onLoginAdvice(a)");
    // The previous opcode is 21, the login advice, and not 200: a record that the hook took over
    // is not remembered.
    EXPECT_EQ(log.count(parseError(3, 99, 21, "unhandled opcode 99")), 1u) << log.text();
}

// A g_game event handler that records itself and sets the protocol's hook on the class table, where
// only the script's own run tells the engine that it changed.
const char* const kSetsTheHook = R"(
    function setsTheHook(name)
        return function()
            events[#events + 1] = name .. '()'
            ProtocolGame.onOpcode = function(self, opcode, msg)
                events[#events + 1] = 'hook(' .. opcode .. ')'
            end
        end
    end
)";

TEST_F(ProtocolGameTest, AHookSetByAScriptWhileAFrameIsReadSeesTheRecordsAfter)
{
    // Set by the event of a record in the frame: the records after it reach the hook.
    loginTo(session(1000, {35}));
    m_server->push(rec::pairing());
    test::runLua(kSetsTheHook);
    test::runLua("g_game.onPing = setsTheHook('onPing')");
    m_server->push(rec::keepAlive(30) + rec::keepAlive(30) + rec::keepAlive(30));
    // Counts in Lua because events() would empty the list while it is still filling. The five are
    // one event for the first ping and two for each ping after it.
    ASSERT_TRUE(nettest::pumpUntil([] { return test::evalLua("#events") == "5"; }));
    // The hook returns nothing, so the native handler runs as well and onPing follows each hook
    // call.
    EXPECT_EQ(events(), "onPing() hook(30) onPing() hook(30) onPing()");
    endSession();

    // Set at the game start that a record raises: that record reaches the hook.
    const fgs::SessionConfig config = session(1000, {});
    loginTo(config);
    // The hook sits on the class table and outlives the session, so it is cleared to let the game
    // start set it anew.
    test::runLua("ProtocolGame.onOpcode = nil g_game.onGameStart = setsTheHook('onGameStart')");
    const uint8_t situations = freshPvpSituations();
    m_server->push(rec::pairing() + rec::loginAnswer(config, {}, 10) + rec::pvpSituations(situations));
    ASSERT_TRUE(nettest::pumpUntil([situations] { return g_game.getOpenPvpSituations() == situations; }));
    // The login answer came before the hook was set and does not reach it. Record 184 starts the
    // game first and is offered to the hook afterwards.
    EXPECT_EQ(events(),
              "onLogin() onGameStart() hook(184) onOpenPvpSituationsChange(" + std::to_string(situations) + ")");
}

TEST_F(ProtocolGameTest, ParseFailuresLogOnceAndDisconnect)
{
    struct Failure
    {
        std::string message;
        std::string logged;
    };
    // The second row announces a string of 10 bytes and holds 2. The envelope rows lie just
    // outside the accepted payload of 4 to 2052 bytes, with 3 and 2053, and the last one declares
    // 5 bytes but carries 4.
    const std::vector<Failure> failures = {
        {fgs::ByteWriter().u8(99).u8(1).u8(2).u8(3).bytes(), parseError(3, 99, -1, "unhandled opcode 99")},
        {fgs::ByteWriter().u8(22).u16(10).raw("ab").bytes(), "InputMessage eof reached"},
        {rec::pairing() + rec::arenaEnvelope("abcd", 2), "Arena envelope version"},
        {rec::arenaEnvelope("abc"), "Arena envelope length"},
        {rec::arenaEnvelope(std::string(2053, 'a')), "Arena envelope length"},
        {rec::arenaEnvelope("abcd", 1, 5), "Arena envelope length"},
    };
    for(const Failure& failure : failures) {
        SCOPED_TRACE(failure.logged);
        loginTo(session(1000, {35}));
        StdoutCapture log;
        m_server->push(failure.message);
        ASSERT_TRUE(waitForClose());
        // Counted apart from the text, so a second report of the same failure would be noticed.
        EXPECT_EQ(log.count("ProtocolGame parse message exception ("), 1u) << log.text();
        EXPECT_EQ(log.count(failure.logged), 1u) << log.text();
        endSession();
    }
}

TEST_F(ProtocolGameTest, ArenaEnvelopesGoToTheArenaAndKeepTheConnection)
{
    g_arena = new ArenaClient;
    loginTo(session(1000, {35}));
    StdoutCapture log;
    // The two payloads have the shortest and longest accepted lengths. The advice behind them
    // shows that the loop went on to the next record.
    m_server->push(rec::arenaEnvelope("abcd") + rec::arenaEnvelope(std::string(2052, 'a')) + rec::loginAdvice("one"));
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(events(), "onLoginAdvice(one)");
    // The arena rejects the first payload's frame and fails; the game reads on.
    EXPECT_TRUE(g_arena->failedUntilLogout);
    EXPECT_EQ(log.count("ZAZ Arena: rejected arena frame type=100; credential values omitted."), 1u) << log.text();
    // The arena has already failed, so this envelope is passed over without another log line; the
    // count at the end of the test is still 1.
    m_server->push(rec::arenaEnvelope("abcd") + rec::loginAdvice("two"));
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(events(), "onLoginAdvice(two)");
    // The global is null before the arena is deleted, so it does not point at a destroyed object.
    delete std::exchange(g_arena, nullptr);
    // Without an arena the envelope is read past.
    m_server->push(rec::arenaEnvelope("abcd") + rec::loginAdvice("three"));
    ASSERT_TRUE(waitForEvent());
    EXPECT_EQ(events(), "onLoginAdvice(three)");
    EXPECT_EQ(log.count("ZAZ Arena: rejected"), 1u) << log.text();
    EXPECT_TRUE(protocol()->isConnected());
}

TEST_F(ProtocolGameTest, TheFirstMessageSizeMustMatchOrNothingIsReadAtAll)
{
    for(const int skew : {0, 1, -1}) {
        SCOPED_TRACE(skew);
        // Feature 61 makes the client expect a size ahead of the first message.
        const fgs::SessionConfig config = session(1000, {61});
        loginTo(config);
        StdoutCapture log;
        m_server->push(rec::withFirstMessageSize(rec::pairing() + rec::loginAnswer(config), skew));
        // A separate message, correct in itself: after a wrong first size it must not be read
        // either.
        m_server->push(rec::pvpSituations(5));
        if(skew == 0) {
            ASSERT_TRUE(nettest::pumpUntil([] { return g_game.getOpenPvpSituations() == 5; }));
            EXPECT_EQ(events(), "onLogin() onGameStart() onOpenPvpSituationsChange(5)");
        } else {
            // Nothing happens here that could be waited for, neither an event nor a close, so the
            // network runs for a fixed time.
            nettest::pumpFor(200);
            EXPECT_EQ(events(), "");
            EXPECT_EQ(log.count("invalid message size"), 1u) << log.text();
        }
        endSession();
    }
}

TEST_F(ProtocolGameTest, LoginStageRecordsReachTheSession)
{
    const fgs::SessionConfig config = session(1058, {36, 68, 73});
    loginTo(config);
    // The wire order is day, week, month, each with its remaining count, then the skull time. The
    // event text sorts the fields by name, so month, 5 and 6, comes before week, 3 and 4.
    const uint8_t points[7] = {1, 2, 3, 4, 5, 6, 7};
    // The records that raise no event, such as the dropped ones and the empty store offers, still
    // have to be read to their exact end, or the records behind them would be misread. A token
    // byte of 0 is reported as true.
    m_server->push(rec::pairing() + rec::updateNeeded("sig") + rec::loginError("") + rec::loginAdvice("advice") +
                   rec::loginWait("busy", 9) + rec::loginToken(0) + rec::droppedPair(1, 2) +
                   rec::loginAnswer(config, {}, 23) + rec::droppedU32(5) + rec::blessings(3) +
                   rec::unjustifiedStats(points) + rec::emptyStoreOffers("Home") + rec::pvpSituations(6));
    ASSERT_TRUE(nettest::pumpUntil([] { return g_game.getOpenPvpSituations() == 6; }));
    EXPECT_EQ(events(), "onUpdateNeeded(sig) onLoginError() onLoginAdvice(advice) onLoginWait(busy,9) "
                        "onLoginToken(true) onLogin() onGameStart() onUnjustifiedPointsChange({killsDay=1,"
                        "killsDayRemaining=2,killsMonth=5,killsMonthRemaining=6,killsWeek=3,killsWeekRemaining=4,"
                        "skullTime=7}) onOpenPvpSituationsChange(6)");
    EXPECT_EQ(g_game.getLocalPlayer()->getId(), 0x10000001u);
    EXPECT_EQ(g_game.getServerBeat(), 50);
    EXPECT_TRUE(g_game.canReportBugs());
    EXPECT_EQ(static_cast<LocalPlayer*>(g_game.getLocalPlayer().get())->getBlessings(), 3);
    // The login error in the message raised its event but did not end the connection.
    EXPECT_TRUE(protocol()->isConnected());
}

} // namespace
