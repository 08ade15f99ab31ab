/*
 * Runs the client's login against the fixture's fake game server and compares the login line the
 * server logs with the text expected for a protocol version and feature set. The usual order is
 * startServer(), login(), pumping until "10 login" has been logged, then the comparison. Server,
 * events and captured output are shared through the fixture, so the loops call endSession() before
 * they start the next server. Beyond the plain login the cases cover a challenge that holds it
 * back, a script hook that adds a field, a block too long for the key and a protocol object
 * created by a script.
 */
#include <tests/game/protocolgamefixture.h>
#include <tests/support/stderrcapture.h>

namespace {

namespace rec = fgs::records;

// One login and the exact line the server must log for it; the features are the raw numbers handed
// to session().
struct LoginCase
{
    int version;
    std::set<int> features;
    std::string account;
    std::string sessionKey;
    std::string expected;
};

TEST_F(ProtocolGameTest, LoginFieldsAndZeroFillFollowTheFeatures)
{
    // The fill is what remains of the 128-byte block, so a field of the wrong width changes it.
    // For 760 the first byte, a 4-byte account, "Hero" with its 2-byte length (6) and "secret" (8)
    // make 19, which leaves 109. For 1000 the sum is 1 + 16 for the XTEA key + 1 for keyEnd + 5 +
    // 6 + 8 + 8 for the token = 45, which leaves 83.
    const std::vector<LoginCase> cases = {
        {760,
         {},
         "1234",
         "",
         "10 login os=94 protocol=760 block=128 first=0 account=1234 character=\"Hero\" password=\"secret\" fill=109"},
        {860,
         {1, 2},
         "acc",
         "",
         "10 login os=94 protocol=860 block=128 first=0 account=\"acc\" character=\"Hero\" password=\"secret\" "
         "fill=108"},
        {1000,
         {1, 2, 62, 63, 64, 65, 67},
         "acc",
         "",
         "10 login os=94 protocol=1000 client=1000 revision=0 zero=0 block=128 first=0 keyEnd=0 account=\"acc\" "
         "character=\"Hero\" password=\"secret\" token=\"123456\" fill=83"},
        {1074,
         {1, 2, 63, 64, 69},
         "acc",
         "key-abc",
         "10 login os=94 protocol=1074 client=1074 block=128 first=0 keyEnd=0 sessionKey=\"key-abc\" "
         "character=\"Hero\" fill=95"},
        // The session key stands for the whole account block: the token goes too.
        {1074,
         {1, 2, 63, 64, 67, 69},
         "acc",
         "key-abc",
         "10 login os=94 protocol=1074 client=1074 block=128 first=0 keyEnd=0 sessionKey=\"key-abc\" "
         "character=\"Hero\" fill=95"},
        {1098,
         {1, 61, 62, 63, 64, 65, 67},
         "4000000000",
         "",
         "10 login os=94 protocol=1098 client=1098 revision=0 zero=0 block=128 first=0 keyEnd=0 account=4000000000 "
         "character=\"Hero\" password=\"secret\" token=\"123456\" fill=84"},
    };
    for(const LoginCase& c : cases) {
        SCOPED_TRACE(c.expected);
        const fgs::SessionConfig config = session(c.version, c.features);
        startServer(config);
        StdoutCapture log;
        login(c.account, "secret", "123456", c.sessionKey);
        ASSERT_TRUE(waitForLine("10 login"));
        EXPECT_EQ(m_server->log().front(), c.expected);
        // The session goes on in both directions, through XTEA exactly when the login was encrypted.
        const std::string answer = rec::pairing() + rec::loginAnswer(config);
        // Only the 1098 case lists feature 61, so it alone gets its first answer in the form
        // withFirstMessageSize() builds.
        m_server->push(c.features.count(61) ? rec::withFirstMessageSize(answer) : answer);
        ASSERT_TRUE(nettest::pumpUntil([] { return events() == "onLogin()"; }));
        protocol()->sendPingBack();
        EXPECT_TRUE(waitForLine("30 pingBack"));
        EXPECT_TRUE(m_server->faults().empty());
        EXPECT_EQ(log.text().find("secret"), std::string::npos);
        EXPECT_EQ(log.text().find("key-abc"), std::string::npos);
        endSession();
    }
}

TEST_F(ProtocolGameTest, WithTheChallengeNothingLeavesBeforeItAndEachChallengeSendsAgain)
{
    startServer(session(1000, {2, 3}));
    login("acc");
    // An absence can only be shown by giving a premature login time to arrive.
    nettest::pumpFor(200);
    EXPECT_TRUE(m_server->log().empty());
    m_server->push(rec::challenge(0x01020304, 9));
    ASSERT_TRUE(waitForLine("10 login"));
    m_server->push(rec::challenge(7, 200));
    ASSERT_TRUE(waitForLines(2));
    const std::string common = "10 login os=94 protocol=1000 block=128 first=0 account=\"acc\" character=\"Hero\" "
                               "password=\"secret\" ";
    // 0x01020304 is 16909060 in decimal. The timestamp takes four bytes and the random value one,
    // so the fill drops from 108 to 103.
    EXPECT_EQ(m_server->log(), (std::vector<std::string>{common + "timestamp=16909060 random=9 fill=103",
                                                         common + "timestamp=7 random=200 fill=103"}));
}

TEST_F(ProtocolGameTest, AnAccountThatIsNoNumberIsSentAsZeroWithACastError)
{
    startServer(session(1000, {}));
    test::StderrCapture errors;
    login("abc");
    ASSERT_TRUE(waitForLine("10 login"));
    EXPECT_EQ(errors.text().rfind("CAST ERROR: ", 0), 0u) << errors.text();
    // The text before the account, up to and including "first=0 ", is 47 characters long.
    EXPECT_EQ(m_server->log().front().find("account=0 "), 47u) << m_server->log().front();
}

TEST_F(ProtocolGameTest, ExtendedLoginDataIsOneTextFieldAndAnythingElseAddsNothing)
{
    // A text field costs its length plus two bytes: "extra" takes 7, so the fill falls from 109 to
    // 102, and "one" takes 5, which gives 104.
    const std::vector<std::pair<std::string, std::string>> hooks = {
        {"return 'extra'", " extended=\"extra\" fill=102"},
        {"return ''", " fill=109"},
        {"return", " fill=109"},
        {"return {}", " fill=109"},
        {"error('hook failed')", " fill=109"},
        // The protocol object is the one argument.
        {"return (select('#', ...) == 0 and self == g_game.getProtocolGame()) and 'one' or 'more'",
         " extended=\"one\" fill=104"},
    };
    for(const auto& [body, tail] : hooks) {
        SCOPED_TRACE(body);
        startServer(session(1000, {}));
        StdoutCapture log;
        login();
        // The hook goes on the protocol object after login() and before any pumping, so it is in
        // place when the login message is built.
        test::runLua("g_game.getProtocolGame().getLoginExtendedData = function(self, ...) " + body + " end");
        ASSERT_TRUE(waitForLine("10 login")) << ::testing::PrintToString(m_server->faults());
        const std::string line = m_server->log().front();
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        endSession();
    }
}

TEST_F(ProtocolGameTest, ALoginBlockLongerThanTheKeyIsNeverSent)
{
    startServer(session(1074, {63, 69}));
    StdoutCapture log;
    // 1 + 16 + 1 bytes up to keyEnd, 202 for the session key with its length and 6 for "Hero" make
    // the 226 in the log line.
    login("acc", "secret", "", std::string(200, 'k'));
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(events(), "onLoginError(Unable to prepare the login message.)");
    EXPECT_TRUE(m_server->log().empty());
    EXPECT_EQ(log.count("Unable to send login: login block of 226 bytes exceeds the 128 bytes of the key"), 1u)
        << log.text();
    // The log may give the size of the block but none of the session key.
    EXPECT_EQ(log.text().find("kkkk"), std::string::npos);
}

} // namespace

namespace {

TEST_F(ProtocolGameTest, ScriptsCreateTheirOwnProtocolAndLogIn)
{
    startServer(session(1000, {}));
    test::runLua("protocol = ProtocolGame.create() protocol:login('77', 'pw', '127.0.0.1', " +
                 std::to_string(m_server->port()) + ", 'Scripted', '', '')");
    EXPECT_EQ(test::evalLua("protocol:getClassName()"), "ProtocolGame");
    ASSERT_TRUE(waitForLine("10 login"));
    EXPECT_NE(m_server->log().front().find("account=77 character=\"Scripted\" password=\"pw\""), std::string::npos);
    EXPECT_EQ(test::evalLua("protocol:isConnected()"), "true");
    // Dropping the global lets go of the script's reference, so the protocol does not stay
    // reachable in the Lua state after the test.
    test::runLua("protocol:disconnect() protocol = nil");
}

} // namespace
