// The real client logged in to the fake game server: the script walks one step north when the
// game starts and logs out, and ends when the server closes the connection; or it exits while
// it is still online.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <client/game/gamefeature.h>
#include <tests/app/process/clientprocess.h>
#include <tests/net/nettestsupport.h>
#include <tests/net/rsatestkey.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/net/fakegameserver/fakegameserver.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace {

namespace rec = fgs::records;

constexpr uint32_t kPlayerId = 0x10000001;
constexpr uint16_t kGround = 100;

// Items up to 120 (100 is ground of speed 150), creature look types up to 300.
std::string appearances()
{
    datgen::DatFile file;
    file.counts[0] = 120;
    file.counts[1] = 300;
    file.counts[2] = 40;
    file.counts[3] = 20;
    file.at(0, kGround).u16(0, 150);
    return datgen::build(file, datgen::Layout());
}

// A field of ground around (1000, 1000, 7) where "Hero" stands.
fgs::WorldModel field()
{
    fgs::WorldModel world;
    for(int y = 980; y <= 1020; ++y)
        for(int x = 980; x <= 1020; ++x)
            world.addItem({x, y, 7}, {kGround});
    fgs::WorldCreature hero;
    hero.id = kPlayerId;
    hero.kind = 0;
    hero.name = "Hero";
    world.addCreature({1000, 1000, 7}, hero);
    return world;
}

// Version 1000 with every feature off but the pending game step, so that the game starts once
// the player stands on the map; the same on both sides. The login key is the test's own.
std::string initScript(const nettest::RsaTestKey& key, uint16_t port, const std::string& onGameStart)
{
    return "g_game.setProtocolVersion(1000)\n"
           "g_game.setClientVersion(1000)\n"
           "for feature = 0, " +
           std::to_string(Qzc::kGameFeatureCount - 1) +
           " do g_game.disableFeature(feature) end\n"
           "g_game.enableFeature(" +
           std::to_string(Qzc::PendingGameStep) +
           ")\n"
           "g_crypt.rsaSetPublicKey('" +
           key.n + "', '" + key.e + "')\n" +
           R"lua(
assert(g_things.loadDat('things.dat'), 'appearances not loaded')
function g_game.onGameStart()
)lua" + onGameStart +
           R"lua(
end
function g_game.onGameEnd()
  print('game ended') io.stdout:flush()
  g_app.exit()
end
-- A bound on the whole session, so that a lost message cannot hang the test.
bound = function() print('session bound reached') g_app.exit() end
g_dispatcher.scheduleEvent(bound, 120000)
g_game.loginWorld('1234', 'secret', 'World', '127.0.0.1', )lua" +
           std::to_string(port) + R"lua(, 'Hero', '', '')
)lua";
}

// The server's side of a session: the login answer and the map, then what the test adds.
class GameSessionProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pki.ok());
        ASSERT_FALSE(m_key.n.empty());
        m_config.features = {Qzc::PendingGameStep};
        m_config.rsaN = m_key.n;
        m_config.rsaD = m_key.d;
        m_options.session = m_config;
        m_options.certFile = m_pki.certFile("good");
        m_options.keyFile = m_pki.keyFile("good");
        fgs::KnownCreatures known;
        // The client starts before it logs in: a sanitized start on a loaded machine takes a while.
        m_options.scenario.expect("10 login", 60000)
            .send(rec::pairing() + rec::loginAnswer(m_config, {kPlayerId}) +
                  rec::mapDescription(m_config, field(), {1000, 1000, 7}, {}, known));
    }

    // Writes the work directory and starts the client, whose onGameStart runs the Lua given.
    std::unique_ptr<ClientProcess> startClient(const fgs::FakeGameServer& server, const std::string& onGameStart)
    {
        std::ofstream(m_dir.file("things.dat"), std::ios::binary) << appearances();
        std::filesystem::copy_file(m_pki.caFile(), m_dir.file("transport-ca.pem"));
        std::ofstream(m_dir.file("init.lua")) << initScript(m_key, server.port(), onGameStart);
        return std::make_unique<ClientProcess>(ClientProcess::Options{{}, m_dir.path().string(), {}, false});
    }

    const nettest::TestPki m_pki;
    const nettest::RsaTestKey m_key = nettest::RsaTestKey::generate();
    fgs::SessionConfig m_config;
    fgs::FakeGameServer::Options m_options;
    test::TempDir m_dir;
};

} // namespace

TEST_F(GameSessionProcess, LogsInWalksNorthAndLogsOut)
{
    // The player's walk timer runs from its arrival: the game starts once a step may go.
    m_options.scenario.wait(1500).send(rec::enterGame()).expect("101", 20000).expect("20", 20000).close();
    fgs::FakeGameServer server(m_options);
    ASSERT_NE(server.port(), 0);
    // Game actions from scripts go only while the game starts or on the user's input.
    const auto client = startClient(server, "print('game started, walk north: ' .. tostring(g_game.walk(0)))\n"
                                            "io.stdout:flush()\n"
                                            "g_game.safeLogout()");
    EXPECT_EQ(client->finish(), 0) << client->output();
    EXPECT_NE(client->output().find("walk north: true"), std::string::npos) << client->output();
    EXPECT_NE(client->output().find("game ended"), std::string::npos) << client->output();

    const std::vector<std::string> log = server.log();
    const auto at = [&log](const std::string& prefix) {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    ASSERT_NE(at("10 login"), log.end());
    ASSERT_NE(at("101"), log.end());
    ASSERT_NE(at("20"), log.end());
    EXPECT_LT(at("10 login"), at("101"));
    EXPECT_LT(at("101"), at("20"));
    EXPECT_TRUE(server.faults().empty()) << server.faults().front();
}

// The client stops while it is still logged in: under the sanitizers nothing may be left.
TEST_F(GameSessionProcess, ExitWhileOnlineLeavesNothingBehind)
{
    m_options.scenario.send(rec::enterGame());
    fgs::FakeGameServer server(m_options);
    ASSERT_NE(server.port(), 0);
    const auto client = startClient(server, "print('game started, exit') io.stdout:flush() g_app.exit()");
    EXPECT_EQ(client->finish(), 0) << client->output();
    EXPECT_NE(client->output().find("game started, exit"), std::string::npos) << client->output();
    EXPECT_EQ(client->output().find("LeakSanitizer"), std::string::npos) << client->output();
    EXPECT_TRUE(server.faults().empty()) << server.faults().front();
}
