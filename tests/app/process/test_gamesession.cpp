// The real client logged in to the fake game server: the script walks one step north when the
// game starts and logs out, and ends when the server closes the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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
std::string initScript(const nettest::RsaTestKey& key, uint16_t port)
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
-- Game actions from scripts go only while the game starts or on the user's input.
function g_game.onGameStart()
  print('game started, walk north: ' .. tostring(g_game.walk(0))) io.stdout:flush()
  g_game.safeLogout()
end
function g_game.onGameEnd()
  print('game ended') io.stdout:flush()
  g_app.exit()
end
-- A bound on the whole session, so that a lost message cannot hang the test.
bound = function() print('session bound reached') g_app.exit() end
g_dispatcher.scheduleEvent(bound, 30000)
g_game.loginWorld('1234', 'secret', 'World', '127.0.0.1', )lua" +
           std::to_string(port) + R"lua(, 'Hero', '', '')
)lua";
}

} // namespace

TEST(GameSessionProcess, LogsInWalksNorthAndLogsOut)
{
    const nettest::TestPki pki;
    ASSERT_TRUE(pki.ok());
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    ASSERT_FALSE(key.n.empty());

    fgs::SessionConfig config;
    config.features = {Qzc::PendingGameStep};
    config.rsaN = key.n;
    config.rsaD = key.d;
    const fgs::WorldModel world = field();
    fgs::KnownCreatures known;
    fgs::FakeGameServer::Options options;
    options.session = config;
    options.certFile = pki.certFile("good");
    options.keyFile = pki.keyFile("good");
    options.scenario.expect("10 login")
        .send(rec::pairing() + rec::loginAnswer(config, {kPlayerId}) +
              rec::mapDescription(config, world, {1000, 1000, 7}, {}, known))
        // The player's walk timer runs from its arrival: the game starts once a step may go.
        .wait(1500)
        .send(rec::enterGame())
        .expect("101", 20000)
        .expect("20", 20000)
        .close();
    fgs::FakeGameServer server(options);
    ASSERT_NE(server.port(), 0);

    test::TempDir dir;
    std::ofstream(dir.file("things.dat"), std::ios::binary) << appearances();
    std::filesystem::copy_file(pki.caFile(), dir.file("transport-ca.pem"));
    std::ofstream(dir.file("init.lua")) << initScript(key, server.port());

    ClientProcess client({{}, dir.path().string(), {}, false});
    EXPECT_EQ(client.finish(), 0) << client.output();
    EXPECT_NE(client.output().find("walk north: true"), std::string::npos) << client.output();
    EXPECT_NE(client.output().find("game ended"), std::string::npos) << client.output();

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
