#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <client/game/protocolgame.h>
#include <client/objects/creature.h>
#include <tests/game/gamefixture.h>
#include <tests/net/netfixture.h>


using Sent = ProtocolGame::SentMessage;

inline void PrintTo(const Sent& message, std::ostream* out)
{
    *out << message.name;
    for(const std::string& argument : message.arguments)
        *out << " " << argument;
}

// The session logged in over TLS to a loopback peer that holds the connection until the client
// closes it, writing one frame whenever the test asks.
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
        m_stop = true;
        // The game end takes back a failing connection reported to this test's handlers.
        if(g_game.isOnline())
            g_game.processGameEnd();
        g_game.terminate();
        if(m_server)
            m_server->join();
        m_lua.TearDown();
        NetTest::TearDown();
    }

    void login(bool closeAtOnce = false, int protocolVersion = 1000)
    {
        m_server = std::make_unique<nettest::LoopbackServer>(tls("good"), [this, closeAtOnce](nettest::Peer& peer) {
            // Closing with the login message unread would reset the connection instead.
            if(closeAtOnce)
                peer.readOnce();
            while(!closeAtOnce && !m_stop) {
                if(m_writeFrame.exchange(false))
                    peer.write(std::string("\x03\x00\x19\x00\x00", 5)); // a record the client drops
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        g_game.setProtocolVersion(protocolVersion);
        g_game.loginWorld("account", "secret", "World", "127.0.0.1", m_server->port(), "Hero", "", "");
        if(!closeAtOnce)
            ASSERT_TRUE(nettest::pumpUntil([] { return g_game.getProtocolGame()->isConnected(); }));
    }

    std::vector<Sent> sent() { return g_game.getProtocolGame()->takeSentMessages(); }
    static std::string events() { return Fixture::events(); }

    struct Fixture : gametest::GameLuaTest
    {
        using GameLuaTest::events;
        using GameLuaTest::SetUp;
        using GameLuaTest::TearDown;
        void TestBody() override {}
    };

    Fixture m_lua;
    std::unique_ptr<nettest::LoopbackServer> m_server;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_writeFrame{false};
};
