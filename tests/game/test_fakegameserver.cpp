/*
 * Checks the scripted game server and the arena match server, from the text that scripts them to
 * what they then do. The parsing tests read the parsed values and the refusal messages alone. The
 * session tests start a server with a scenario, log in through g_game and wait for the connection
 * to end before they read the server's log and faults. The arena tests need no connection: they
 * hand step() the client lines so far with a time in milliseconds and count what comes back.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <tests/game/protocolgamefixture.h>
#include <tools/net/fakegameserver/arenamatchserver.h>
#include <tools/net/fakegameserver/bytes.h>

namespace {

TEST(FakeGameServerScenario, AFileNamesEveryStepAndARefusedLineSaysWhichItIs)
{
    // Ten lines give eight steps, because the comment and the blank line produce none. Step
    // indexes below therefore do not match line numbers.
    const fgs::Scenario scenario = fgs::Scenario::parse("# login, then answer\n"
                                                        "expect 10 login\n"
                                                        "\n"
                                                        "send 39 02 15\n"
                                                        "wait 20\n"
                                                        "close\n"
                                                        "reset\n"
                                                        "raw 00 00\n"
                                                        "flood 3 1e 01\n"
                                                        "cut\n");
    ASSERT_EQ(scenario.steps().size(), 8u);
    EXPECT_EQ(scenario.steps()[0].prefix, "10 login");
    EXPECT_EQ(scenario.steps()[1].bytes, std::string("\x39\x02\x15", 3));
    EXPECT_EQ(scenario.steps()[2].millis, 20);
    EXPECT_EQ(scenario.steps()[3].kind, fgs::ScenarioStep::Close);
    EXPECT_EQ(scenario.steps()[4].kind, fgs::ScenarioStep::Reset);
    // The explicit length is needed: built from the bare literal, the string would end at its
    // first zero byte and be empty.
    EXPECT_EQ(scenario.steps()[5].bytes, std::string("\0\0", 2));
    EXPECT_EQ(scenario.steps()[6].count, 3);
    EXPECT_EQ(scenario.steps()[6].bytes, "\x1e\x01");
    EXPECT_EQ(scenario.steps()[7].kind, fgs::ScenarioStep::Cut);
    // Each bad text goes on the second line, after a valid one, so the 2 in the message shows that
    // lines are counted from 1. The texts cover a lone hex digit, non-hex bytes, a wait without a
    // number, a surplus argument, an unknown word and a flood lacking its bytes or its count.
    for(const char* bad : {"send 3", "send zz", "wait soon", "close now", "jump", "flood 3", "flood x 1e"}) {
        try {
            fgs::Scenario::parse(std::string("wait 1\n") + bad + "\n");
            ADD_FAILURE() << bad;
        } catch(const std::invalid_argument& e) {
            // rfind with start 0 can match only at the beginning, so this tests the prefix and
            // leaves the rest of the wording free.
            EXPECT_EQ(std::string(e.what()).rfind("scenario line 2: ", 0), 0u) << e.what();
        }
    }
}

TEST_F(ProtocolGameTest, AScenarioFromTextDrivesTheSessionAndResetsTheConnection)
{
    const fgs::SessionConfig config = session(1000, {35});
    const std::string records = fgs::toHex(fgs::records::pairing() + fgs::records::pendingGame());
    startServer(config, fgs::Scenario::parse("expect 10 login\nsend " + records + "\nexpect 15\nreset\n"));
    login();
    ASSERT_TRUE(nettest::pumpUntil([] { return !g_game.getProtocolGame(); }));
    // The comparison stops at the opening parenthesis, so the arguments of the connection error do
    // not matter.
    EXPECT_EQ(events().rfind("onPendingGame() onConnectionError(", 0), 0u);
    EXPECT_TRUE(m_server->scenarioDone());
    EXPECT_TRUE(m_server->faults().empty());
    // The log read in parts: its length, and the lines from an index on.
    const std::vector<std::string> log = m_server->log();
    ASSERT_EQ(m_server->logLineCount(), log.size());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(m_server->logFrom(0), log);
    EXPECT_EQ(m_server->logFrom(1), std::vector<std::string>(log.begin() + 1, log.end()));
    EXPECT_TRUE(m_server->logFrom(log.size()).empty());
    EXPECT_TRUE(m_server->logFrom(log.size() + 5).empty());
}

TEST_F(ProtocolGameTest, AnExpectationThatIsNotMetIsAFault)
{
    startServer(session(1000, {}), fgs::Scenario().expect("150", 100));
    login();
    // A failed step ends the connection.
    ASSERT_TRUE(nettest::pumpUntil([] { return !g_game.getProtocolGame(); }));
    EXPECT_EQ(m_server->faults(), (std::vector<std::string>{"expect: no client message starting with \"150\""}));
}

} // namespace

// The arena script's settings, and the lines it refuses with their numbers.
TEST(FakeGameServerArenaScript, SettingsAndRefusedLines)
{
    const fgs::arena::MatchScript script =
        fgs::arena::MatchScript::parse("# a fast match\nrate 60\n\njitter 0\nmap 2\nviolation 4\ncountdown 0\n");
    EXPECT_EQ(script.snapshotHz, 60);
    EXPECT_EQ(script.jitterMs, 0);
    EXPECT_EQ(script.mapIndex, 2u);
    EXPECT_EQ(script.violation, 4);
    EXPECT_EQ(script.countdownMs, 0);
    EXPECT_EQ(script.matchId, 9u);
    // The values just past those accepted above are refused, such as map 3 and violation 5. The
    // message repeats the whole refused line.
    for(const char* text :
        {"rate 19", "rate 61", "map 3", "violation 5", "speed", "rate 30 40", "colour 1", "offer 0", "match 1"}) {
        try {
            fgs::arena::MatchScript::parse(std::string("rate 30\n") + text + "\n");
            ADD_FAILURE() << text;
        } catch(const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("arena script line 2: ") + text);
        }
    }
}

// With a search time the ready check follows the queue status that long after the Hello; a
// player who leaves the queue first gets none.
TEST(FakeGameServerArenaScript, AnOfferDelayHoldsTheReadyCheckBack)
{
    const std::vector<std::string> hello = {"58 arena 1 2 0100 hello"};
    fgs::arena::MatchScript script;
    const size_t immediate = fgs::arena::ArenaMatchServer(script).step(hello, 0).size();
    script.offerDelayMs = 2000;
    fgs::arena::ArenaMatchServer match(script);
    // One answer fewer than without a delay: the ready check is the one held back.
    EXPECT_EQ(match.step(hello, 0).size(), immediate - 1);
    EXPECT_TRUE(match.step(hello, 1999).empty());
    // Due at exactly 2000 ms, not at 1999, and sent once. The Hello is still in the list on these
    // later steps but is not answered again.
    EXPECT_EQ(match.step(hello, 2000).size(), 1u);
    EXPECT_TRUE(match.step(hello, 5000).empty());

    fgs::arena::ArenaMatchServer leaving(script);
    std::vector<std::string> lines = hello;
    leaving.step(lines, 0);
    // The list grows rather than being replaced, since step() takes the client lines from the
    // start.
    lines.push_back("58 arena 1 10 00 leave 0");
    EXPECT_EQ(leaving.step(lines, 100).size(), 1u);
    EXPECT_EQ(leaving.stage(), fgs::arena::ArenaMatchServer::Stage::Idle);
    EXPECT_TRUE(leaving.step(lines, 3000).empty());
}
