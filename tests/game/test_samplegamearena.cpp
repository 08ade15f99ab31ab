#include <algorithm>
#include <memory>

#include <tests/game/arenaprotocolfixture.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace {

// The client's arena against the sample's game server over TLS 1.3, logged in as the sample
// logs in: the player asks for the queue, accepts the ready check and fires, and the match
// ends in a win; the arena's status lines and the server's log follow it.
class SampleGameArenaTest : public ArenaProtocolTest
{
protected:
    void SetUp() override
    {
        ArenaProtocolTest::SetUp();
        m_sample = std::make_unique<SampleGameServer>(pki().certFile("good"), pki().keyFile("good"));
    }
    void TearDown() override
    {
        closeArena();
        if(g_game.isOnline())
            g_game.processGameEnd();
        if(protocol())
            protocol()->disconnect();
        m_sample.reset();
        ArenaProtocolTest::TearDown();
    }

    // Pumps the client and its arena until done; the server's log lines are kept.
    bool pollUntil(const std::function<bool()>& done)
    {
        return nettest::pumpUntil(
            [&] {
                for(std::string& line : m_sample->poll())
                    m_serverLog.push_back(std::move(line));
                g_arena->poll();
                return done();
            },
            20000);
    }

    std::unique_ptr<SampleGameServer> m_sample;
    std::vector<std::string> m_serverLog;
};

TEST_F(SampleGameArenaTest, TheQueueTheReadyCheckAndAMatchToItsResult)
{
    ASSERT_NE(m_sample->port(), 0);
    session(SampleGameServer::kVersion, {35});
    // The world's grass and water are the arena's ground and wall types.
    static_assert(sampleworld::kGrassId == 100 && sampleworld::kWaterId == 101);
    ASSERT_TRUE(loadArenaAppearances(SampleGameServer::kVersion));
    g_crypt.rsaSetPublicKey(m_sample->rsaModulus(), SampleGameServer::rsaExponent());
    g_game.loginWorld(std::to_string(SampleGameServer::kAccount), SampleGameServer::kPassword, "Sample", "127.0.0.1",
                      m_sample->port(), SampleGameServer::kCharacter, "", "");
    ASSERT_TRUE(pollUntil([] { return g_game.isOnline(); }));
    ASSERT_TRUE(pollUntil([&] { return m_sample->arenaHelloSeen(); }));
    openMatchView();

    g_game.talk("!arena");
    ASSERT_TRUE(pollUntil([] { return g_arena->offerId != 0; }));
    EXPECT_TRUE(hasLine("Joined the ZAZ Arena queue. Searching for an opponent..."));
    EXPECT_TRUE(g_arena->onInputEvent(pressAt(arenaDialogButtonRect(0))));
    ASSERT_TRUE(pollUntil([] { return g_arena->phase == 2 || g_arena->failedUntilLogout; }));
    ASSERT_FALSE(g_arena->failedUntilLogout);

    g_arena->onMouseEvent(pressAt(arenaLayout().view));
    ASSERT_TRUE(pollUntil([] { return !g_arena->inMatch || g_arena->failedUntilLogout; }));
    EXPECT_FALSE(g_arena->failedUntilLogout);
    EXPECT_EQ(g_arena->resultCode, 1);
    EXPECT_EQ(g_arena->resultReason, "Your ZAZ found its mark.");
    for(const char* stage : {"arena queued", "arena countdown", "arena fight", "arena over"})
        EXPECT_NE(std::find(m_serverLog.begin(), m_serverLog.end(), stage), m_serverLog.end()) << stage;
    EXPECT_TRUE(m_sample->faults().empty()) << m_sample->faults().front();
    g_map.clean();
}

} // namespace
