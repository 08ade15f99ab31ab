#include <algorithm>
#include <memory>

#include <client/arena/arenaclient.h>
#include <client/arena/arenaclientmapview.h>
#include <client/arena/arenalayout.h>
#include <client/map/map.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/graphics.h>
#include <framework/platform/win32window.h>
#include <tests/game/protocolgamefixture.h>
#include <tests/support/stubwindow.h>
#include <tools/dat/datgenerator.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace {

// The client's arena against the sample's game server over TLS 1.3, logged in as the sample
// logs in: the player asks for the queue, accepts the ready check and fires, and the match
// ends in a win; the arena's status lines and the server's log follow it.
class SampleGameArenaTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        g_app.setWindow(&m_window);
        g_arena = new ArenaClient;
        g_arena->assetsChecked = g_arena->assetsOk = true;
        m_sample = std::make_unique<SampleGameServer>(pki().certFile("good"), pki().keyFile("good"));
    }
    void TearDown() override
    {
        if(m_viewOpen) {
            g_map.removeMapView(std::exchange(g_arena->mapView, nullptr));
            g_graphics.setMaxTextureSize(m_maxTexture);
        }
        delete std::exchange(g_arena, nullptr);
        g_map.clean();
        g_dispatcher.poll();
        g_app.setWindow(&g_window);
        if(g_game.isOnline())
            g_game.processGameEnd();
        if(protocol())
            protocol()->disconnect();
        m_sample.reset();
        ProtocolGameTest::TearDown();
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
    bool hasStatus(const std::string& text) const
    {
        return std::any_of(g_arena->statusHistory.begin(), g_arena->statusHistory.end(),
                           [&](const ArenaStatusLine& line) { return line.text == text; });
    }
    void openMatchView()
    {
        arenaLayout() = arenaComputeLayout(Size(640, 512));
        m_maxTexture = g_graphics.getMaxTextureSize();
        g_graphics.setMaxTextureSize(4096);
        g_arena->mapView = arenaCreateView();
        m_viewOpen = true;
    }
    static InputEvent pressAt(const Rect& rect)
    {
        InputEvent event;
        event.type = Fw::MousePress;
        event.mouseButton = Fw::MouseLeftButton;
        event.mousePos = rect.center();
        return event;
    }

    class FocusedWindow : public StubWindow
    {
    public:
        FocusedWindow() { m_focused = true; }
    };
    FocusedWindow m_window;
    bool m_viewOpen = false;
    int m_maxTexture = 0;
    std::unique_ptr<SampleGameServer> m_sample;
    std::vector<std::string> m_serverLog;
};

TEST_F(SampleGameArenaTest, TheQueueTheReadyCheckAndAMatchToItsResult)
{
    ASSERT_NE(m_sample->port(), 0);
    session(SampleGameServer::kVersion, {35});
    // Item types as far as the arena's maps lay them (ground 4560, wall 4570, decoration
    // 4580), a floor and a wall type of the arena's choosing, and the world's creature looks.
    datgen::DatFile dat;
    dat.counts[0] = 4600;
    dat.counts[1] = 128;
    dat.at(0, sampleworld::kGrassId).u16(0, 150);
    dat.at(0, sampleworld::kWaterId).flag(2).flag(12).flag(13);
    m_workDir.write("things.dat", datgen::build(dat, {SampleGameServer::kVersion}));
    ASSERT_TRUE(g_things.loadDat("things.dat"));
    g_crypt.rsaSetPublicKey(m_sample->rsaModulus(), SampleGameServer::rsaExponent());
    g_game.loginWorld(std::to_string(SampleGameServer::kAccount), SampleGameServer::kPassword, "Sample", "127.0.0.1",
                      m_sample->port(), SampleGameServer::kCharacter, "", "");
    ASSERT_TRUE(pollUntil([] { return g_game.isOnline(); }));
    ASSERT_TRUE(pollUntil([&] { return m_sample->arenaHelloSeen(); }));
    openMatchView();

    g_game.talk("!arena");
    ASSERT_TRUE(pollUntil([] { return g_arena->offerId != 0; }));
    EXPECT_TRUE(hasStatus("Joined the ZAZ Arena queue. Searching for an opponent..."));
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
