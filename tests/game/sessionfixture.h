#pragma once

#include <memory>

#include <client/game/protocolgame.h>
#include <client/objects/creature.h>
#include <tests/game/gamefixture.h>
#include <tests/game/sentlog.h>
#include <tests/net/netfixture.h>
#include <tools/net/fakegameserver/fakegameserver.h>
#include <tools/net/fakegameserver/loginrecords.h>

// The session logged in over TLS to the fake game server, which reads and decodes what the
// client sends and writes what the test pushes.
class GameSessionTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        m_lua.SetUp();
    }
    void TearDown() override
    {
        // The game end takes back a failing connection reported to this test's handlers.
        if(g_game.isOnline())
            g_game.processGameEnd();
        g_game.terminate();
        m_server.reset();
        m_lua.TearDown();
        NetTest::TearDown();
    }

    // What the server assumes: g_game's versions and features as they are now.
    static fgs::SessionConfig currentSession()
    {
        fgs::SessionConfig config;
        config.protocolVersion = g_game.getProtocolVersion();
        config.clientVersion = g_game.getClientVersion();
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            if(g_game.getFeature(static_cast<Qzc::GameFeature>(feature)))
                config.features.insert(feature);
        return config;
    }

    void startServer(const fgs::SessionConfig& config, const fgs::Scenario& scenario = {})
    {
        fgs::FakeGameServer::Options options;
        options.session = config;
        options.certFile = pki().certFile("good");
        options.keyFile = pki().keyFile("good");
        options.scenario = scenario;
        m_server.reset();
        m_server = std::make_unique<fgs::FakeGameServer>(options);
        m_seen = 0;
        ASSERT_NE(m_server->port(), 0);
    }

    // Logs in with the features g_game has now; with closeAtOnce the server closes once it has
    // read the login.
    void login(bool closeAtOnce = false, int protocolVersion = 1000)
    {
        g_game.setProtocolVersion(protocolVersion);
        startServer(currentSession(), closeAtOnce ? fgs::Scenario().expect("10 login").close() : fgs::Scenario());
        g_game.loginWorld("account", "secret", "World", "127.0.0.1", m_server->port(), "Hero", "", "");
        if(!closeAtOnce) {
            ASSERT_TRUE(nettest::pumpUntil([] { return g_game.getProtocolGame()->isConnected(); }));
            ASSERT_TRUE(nettest::pumpUntil([this] { return !m_server->log().empty(); }));
            m_seen = 1;
        }
    }

    // The client messages the server decoded since the last call.
    std::vector<std::string> sent() { return gametest::takeSent(g_game.getProtocolGame(), *m_server, m_seen); }
    static std::string events() { return Fixture::events(); }

    struct Fixture : gametest::GameLuaTest
    {
        using GameLuaTest::events;
        using GameLuaTest::SetUp;
        using GameLuaTest::TearDown;
        void TestBody() override {}
    };

    Fixture m_lua;
    std::unique_ptr<fgs::FakeGameServer> m_server;
    size_t m_seen = 0;
};
