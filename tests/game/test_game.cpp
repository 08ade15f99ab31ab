/*
 * Tests how a game's client and protocol versions choose its feature set and its message modes,
 * and which changes are refused. Most tests use a Game of their own, whose changes still arrive at
 * the script handlers of g_game; the fixture's handlers append them to a Lua string, so the order
 * and number of notifications can be compared as text. The last test goes through the script
 * functions and so changes g_game itself. The message mode table is shared by the process, which
 * is why the versions are reset after each test.
 */
#include <gtest/gtest.h>

#include <set>

#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/game/messagemodes.h>
#include <framework/lua/luainterface.h>
#include <tests/game/gamefixture.h>
#include <tests/support/luarunner.h>

namespace {

// A session whose online state the tests set (the login sets it in the client).
class TestGame : public Game
{
public:
    void setOnline(bool online) { m_online = online; }
};

// Asks for the ids below kGameFeatureCount one at a time. The loop must stop there, because
// getFeature throws for an id outside the set.
std::set<int> featuresOf(const Game& game)
{
    std::set<int> set;
    for(int n = 0; n < Qzc::kGameFeatureCount; ++n)
        if(game.getFeature(static_cast<Qzc::GameFeature>(n)))
            set.insert(n);
    return set;
}

// Both ends belong to the range: range(53, 55) holds 53, 54 and 55.
std::set<int> range(int first, int last)
{
    std::set<int> set;
    for(int n = first; n <= last; ++n)
        set.insert(n);
    return set;
}

std::set<int> join(std::initializer_list<std::set<int>> parts)
{
    std::set<int> set;
    for(const std::set<int>& part : parts)
        set.insert(part.begin(), part.end());
    return set;
}

class GameVersions : public testing::Test
{
protected:
    void SetUp() override
    {
        // The Lua state must exist before the functions are registered in it, and g_game must be
        // registered before handlers can be assigned to its fields.
        g_lua.init();
        registerGameLuaFunctions();
        test::runLua("events = ''\n"
                     "g_game.onProtocolVersionChange = function(v) events = events .. 'p' .. v .. ' ' end\n"
                     "g_game.onClientVersionChange = function(v) events = events .. 'c' .. v .. ' ' end");
    }
    // The tests' own game still builds the process's message mode table, and scripts reach g_game.
    void TearDown() override
    {
        gametest::resetGameVersions();
        // A binding that leaves values on the Lua stack fails here, whichever test called it. The
        // check has to come before the state is closed.
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
    }

    std::string events() { return test::evalLua("events"); }

    TestGame m_game;
};

// Returns the exception's text, or an empty string when nothing was thrown, so a call that wrongly
// succeeds fails the comparison with its expected message.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch(const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST_F(GameVersions, VersionTableSetsCumulativeFeatures)
{
    // A new game has no features at all until a version is set; even version 0, set further down,
    // brings feature 22.
    EXPECT_TRUE(featuresOf(m_game).empty());
    m_game.setClientVersion(1000);
    const std::set<int> v1000 =
        join({range(1, 15), {17, 18}, range(20, 24), {32, 35, 36}, range(40, 52), {58}, range(61, 64)});
    EXPECT_EQ(featuresOf(m_game), v1000);
    m_game.setClientVersion(1094);
    // Everything from 1000 stays and 18 ids are added: 1 + 3 + 3 + 7 + 4.
    EXPECT_EQ(featuresOf(m_game), join({v1000, {29}, range(53, 55), {57, 59, 60}, range(65, 71), range(73, 76)}));
    m_game.setClientVersion(1099);
    EXPECT_EQ(featuresOf(m_game).size(), v1000.size() + 18);
    // Going down drops the features of the later versions, so the set is built afresh and not
    // merely added to.
    m_game.setClientVersion(769);
    EXPECT_EQ(featuresOf(m_game), std::set<int>{22});
    m_game.setClientVersion(770);
    EXPECT_EQ(featuresOf(m_game), (std::set<int>{22, 42, 45, 63}));
    // Version 0 is accepted although it lies below the lowest supported number, 740.
    m_game.setClientVersion(0);
    EXPECT_EQ(featuresOf(m_game), std::set<int>{22});
    EXPECT_EQ(m_game.getClientVersion(), 0);
    EXPECT_EQ(events(), "c1000 c1094 c1099 c769 c770 c0 ");
}

TEST_F(GameVersions, UnchangedVersionDoesNothingEvenOnline)
{
    // A new game is already at version 0, so neither call counts as a change and neither leaves an
    // event.
    m_game.setClientVersion(0);
    m_game.setProtocolVersion(0);
    m_game.enableFeature(Qzc::PingByExtendedOpcode);
    m_game.setClientVersion(1000);
    m_game.enableFeature(Qzc::PingByExtendedOpcode);
    m_game.setOnline(true);
    // The same version while online must pass without an error. A different one would throw here,
    // so the comparison with the current version has to come before the online check.
    m_game.setClientVersion(1000);
    EXPECT_TRUE(m_game.getFeature(Qzc::PingByExtendedOpcode));
    m_game.setOnline(false);
    // A new version rebuilds the set and loses what scripts changed.
    m_game.setClientVersion(1001);
    EXPECT_FALSE(m_game.getFeature(Qzc::PingByExtendedOpcode));
    EXPECT_EQ(events(), "c1000 c1001 ");
}

TEST_F(GameVersions, ProtocolVersionRebuildsTheMessageModes)
{
    m_game.setProtocolVersion(1094);
    EXPECT_EQ(translateMessageModeToServer(41), 43);
    m_game.setProtocolVersion(760);
    // Mode 41 has no server value at 760, which gives -1; the table from 1094 does not linger.
    EXPECT_EQ(translateMessageModeToServer(41), -1);
    EXPECT_EQ(translateMessageModeToServer(5), 4);
    m_game.setProtocolVersion(0);
}

TEST_F(GameVersions, RefusalsChangeNothing)
{
    m_game.setProtocolVersion(860);
    m_game.setClientVersion(860);
    const std::set<int> before = featuresOf(m_game);
    struct Case
    {
        bool online;
        int version;
        const char* protocolError;
        const char* clientError;
    };
    // 739 and 1100 lie one step outside the supported range. The online row with 1100 shows that
    // the online check comes first, and 900 is refused online although its number is supported.
    const Case cases[] = {
        {false, 739, "Protocol version 739 not supported", "Client version 739 not supported"},
        {false, 1100, "Protocol version 1100 not supported", "Client version 1100 not supported"},
        {false, -5, "Protocol version -5 not supported", "Client version -5 not supported"},
        {true, 1100, "Unable to change protocol version while online", "Unable to change client version while online"},
        {true, 900, "Unable to change protocol version while online", "Unable to change client version while online"},
    };
    for(const Case& c : cases) {
        m_game.setOnline(c.online);
        EXPECT_EQ(errorOf([&] { m_game.setProtocolVersion(c.version); }), c.protocolError);
        EXPECT_EQ(errorOf([&] { m_game.setClientVersion(c.version); }), c.clientError);
    }
    EXPECT_EQ(m_game.getProtocolVersion(), 860);
    EXPECT_EQ(m_game.getClientVersion(), 860);
    EXPECT_EQ(featuresOf(m_game), before);
    EXPECT_EQ(events(), "p860 c860 ");
    // The bounds themselves are accepted.
    m_game.setOnline(false);
    m_game.setProtocolVersion(740);
    m_game.setProtocolVersion(1099);
    EXPECT_EQ(events(), "p860 c860 p740 p1099 ");
}

TEST_F(GameVersions, FeaturesOutsideTheSetFail)
{
    m_game.setClientVersion(1000);
    const std::set<int> before = featuresOf(m_game);
    // 100 is the highest valid id, as the calls further down show, so 101 is the first past the
    // end.
    for(const int feature : {101, -1, 1000}) {
        const auto f = static_cast<Qzc::GameFeature>(feature);
        const std::string message = "invalid game feature " + std::to_string(feature);
        EXPECT_EQ(errorOf([&] { m_game.getFeature(f); }), message);
        EXPECT_EQ(errorOf([&] { m_game.enableFeature(f); }), message);
        EXPECT_EQ(errorOf([&] { m_game.disableFeature(f); }), message);
        EXPECT_EQ(errorOf([&] { m_game.setFeature(f, true); }), message);
    }
    EXPECT_EQ(featuresOf(m_game), before);
    EXPECT_FALSE(m_game.getFeature(static_cast<Qzc::GameFeature>(100)));
    m_game.enableFeature(static_cast<Qzc::GameFeature>(100));
    m_game.setFeature(Qzc::MessageChecksum, false);
    EXPECT_TRUE(m_game.getFeature(static_cast<Qzc::GameFeature>(100)));
    EXPECT_FALSE(m_game.getFeature(Qzc::MessageChecksum));
}

TEST_F(GameVersions, ScriptsReachTheVersionsAndFeatures)
{
    // Feature 22 is on at version 1000 while 25 and 26 are off, so each of the three feature calls
    // makes a visible difference.
    test::runLua("g_game.setClientVersion(1000)\n"
                 "g_game.setProtocolVersion(1000)\n"
                 "g_game.disableFeature(22)\n"
                 "g_game.enableFeature(25)\n"
                 "g_game.setFeature(26, true)");
    EXPECT_EQ(test::evalLua("g_game.getClientVersion() .. ' ' .. g_game.getProtocolVersion()"), "1000 1000");
    EXPECT_EQ(test::evalLua("tostring(g_game.getFeature(22)) .. tostring(g_game.getFeature(25)) .. "
                            "tostring(g_game.getFeature(26)) .. tostring(g_game.getFeature(100))"),
              "falsetruetruefalse");
    // pcall catches the error and select(2, ...) picks its message. The text is searched for, not
    // compared whole, as the error may carry more around it.
    EXPECT_NE(test::evalLua("select(2, pcall(g_game.getFeature, 101))").find("invalid game feature 101"),
              std::string::npos);
    EXPECT_NE(
        test::evalLua("select(2, pcall(g_game.setClientVersion, 1100))").find("Client version 1100 not supported"),
        std::string::npos);
    EXPECT_EQ(test::evalLua("g_game.getClientVersion()"), "1000");
    EXPECT_EQ(events(), "c1000 p1000 ");
    // Casts name the catalogue's types.
    EXPECT_NE(test::evalLua("select(2, pcall(g_game.enableFeature, {}))").find("to 'Qzc::GameFeature'"),
              std::string::npos);
}
