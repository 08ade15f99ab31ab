#pragma once

#include <memory>
#include <string>
#include <vector>

#include <client/arena/arenaclient.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/graphicalapplication.h>
#include <framework/platform/win32window.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>
#include <tests/arena/client/arenaappearances.h>
#include <tests/arena/client/arenauirecorder.h>
#include <tests/arena/client/arenawindow.h>
#include <tests/game/sessionfixture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>
#include <tests/support/recordingpainter.h>
#include <tools/dat/datgenerator.h>

// The arena over the game world: appearances with creature look types up to the given count
// (250 by default, the arena's), effect 6 of 4 phases and missile 4 of 3 x 3 patterns, the map,
// a session logged in and started (online) against a loopback peer, the widget root, a
// recording ArenaUi table, a recording painter and an arena made directly (no drawing assets).
class ArenaWorldTest : public GameSessionTest
{
protected:
    static constexpr uint16_t kItem = 100;

    void SetUp() override
    {
        GameSessionTest::SetUp();
        login();
        ASSERT_TRUE(loadAppearances(250));
        g_map.init();
        registerUiLuaFunctions();
        g_ui.init();
        g_app.setWindow(&m_window);
        arenaui::installRecorder();
        g_game.processGameStart();
        m_clock = std::make_unique<ManualClock>(0);
        sent();
        events();
        g_arena = new ArenaClient;
        g_arena->overlay = UIWidgetPtr(new UIWidget);
        g_ui.getRootWidget()->addChild(g_arena->overlay);
        g_arena->localSlot = 1;
        g_arena->playerNames = {"Hero", "Rival"};
    }

    void TearDown() override
    {
        delete std::exchange(g_arena, nullptr);
        g_app.setFrameHooks(nullptr);
        g_app.setDisplaySync(false);
        g_map.clean();
        g_map.setCentralPosition(Position());
        pumpDispatcher();
        g_map.setAwareRange(AwareRange());
        g_ui.terminate();
        g_app.setWindow(&g_window);
        m_clock = nullptr;
        GameSessionTest::TearDown();
    }

    bool loadAppearances(uint16_t creatures)
    {
        datgen::DatFile file = arenaappearances::file(creatures);
        file.at(0, kItem);
        const datgen::Layout layout = arenaappearances::layout();
        m_workDir.write("things.dat", datgen::build(file, layout));
        g_game.setClientVersion(layout.clientVersion);
        return g_things.loadDat("things.dat");
    }

    // The texts ArenaUi received, and forgets them.
    static std::string scriptCalls() { return arenaui::takeCalls(); }

    // The client messages the peer read since the last call.
    std::vector<std::string> sentNames() { return sent(); }

    // A sampled player at world units (x, y) on floor 7.
    static ArenaActorSample sample(uint32_t slot, double x, double y, bool alive = true, uint64_t revision = 1,
                                   uint64_t streamId = 10)
    {
        ArenaActorSample s;
        s.state.slot = slot;
        s.state.streamId = streamId;
        s.state.revision = revision;
        s.state.alive = alive ? 1 : 0;
        s.state.z = 7;
        s.state.speed = 8192;
        s.x = x;
        s.y = y;
        return s;
    }
    static double tileCentre(int tile) { return tile * 8192.0 + 4096.0; }

    std::unique_ptr<ManualClock> m_clock;
    ArenaTestWindow m_window;
    RecordingPainter m_painter;
};
