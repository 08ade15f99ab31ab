#pragma once

#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <client/game/game.h>
#include <client/game/protocolgame.h>
#include <framework/core/crypt.h>
#include <tests/game/sessionfixture.h>
#include <tests/net/rsatestkey.h>

// g_game logged in through the real protocol to the fake game server over TLS 1.3, with the
// login key of the encrypted login. The client's versions and features are set exactly (every
// other feature off), and the server is told the same, so its decoders read what the client
// should have written.
class ProtocolGameTest : public GameSessionTest
{
protected:
    static void SetUpTestSuite()
    {
        GameSessionTest::SetUpTestSuite();
        s_key = new nettest::RsaTestKey(nettest::RsaTestKey::generate());
    }
    static void TearDownTestSuite()
    {
        delete s_key;
        s_key = nullptr;
        GameSessionTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        GameSessionTest::SetUp();
        ASSERT_FALSE(s_key->n.empty());
        g_crypt.rsaSetPublicKey(s_key->n, s_key->e);
    }

    // Sets the client to the version with exactly these features, and returns the server's view.
    static fgs::SessionConfig session(int version, const std::set<int>& features)
    {
        g_game.setProtocolVersion(version);
        g_game.setClientVersion(version);
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), features.count(feature) != 0);
        fgs::SessionConfig config = currentSession();
        config.rsaN = s_key->n;
        config.rsaD = s_key->d;
        return config;
    }

    void login(const std::string& account = "1234", const std::string& password = "secret",
               const std::string& token = "", const std::string& sessionKey = "")
    {
        g_game.loginWorld(account, password, "World", "127.0.0.1", m_server->port(), "Hero", token, sessionKey);
    }

    // Starts the server, logs in and waits for the login message.
    void loginTo(const fgs::SessionConfig& config)
    {
        startServer(config);
        login();
        ASSERT_TRUE(waitForLine("10 login"));
    }

    // Ends the session and the server, for a test that logs in again.
    void endSession()
    {
        if(g_game.isOnline())
            g_game.processGameEnd();
        if(protocol())
            protocol()->disconnect();
        g_game.terminate();
        m_server.reset();
        nettest::pumpFor(20);
        events();
    }

    // Until a g_game event has been raised (the events stay for events()).
    static bool waitForEvent()
    {
        return nettest::pumpUntil([] { return test::evalLua("#events") != "0"; });
    }
    bool waitForLine(const std::string& prefix)
    {
        return nettest::pumpUntil([&] {
            for(const std::string& line : m_server->log())
                if(line.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }
    bool waitForLines(size_t count)
    {
        return nettest::pumpUntil([&] { return m_server->log().size() >= count; });
    }
    bool waitForClose()
    {
        return nettest::pumpUntil([&] { return m_server->clientClosed(); });
    }

    ProtocolGamePtr protocol() const { return g_game.getProtocolGame(); }

    static inline nettest::RsaTestKey* s_key = nullptr;
};
