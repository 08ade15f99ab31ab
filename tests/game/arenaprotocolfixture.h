#pragma once

#include <algorithm>
#include <string>
#include <utility>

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

// The arena over a real game session: an arena made directly, its appearance check taken as
// passed, and a focused window it reads its keys from (display sync asks it too).
class ArenaProtocolTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        g_app.setWindow(&m_window);
        g_arena = new ArenaClient;
        g_arena->assetsChecked = g_arena->assetsOk = true;
    }
    void TearDown() override
    {
        closeArena();
        ProtocolGameTest::TearDown();
    }

    // Takes the match view and the arena away; a second call does nothing more.
    void closeArena()
    {
        if(m_viewOpen) {
            g_map.removeMapView(std::exchange(g_arena->mapView, nullptr));
            g_graphics.setMaxTextureSize(m_maxTexture);
            m_viewOpen = false;
        }
        delete std::exchange(g_arena, nullptr);
        // The creatures taken off the map run their disappearance while the game is still there.
        g_map.clean();
        g_dispatcher.poll();
        g_app.setWindow(&g_window);
    }

    // Item types as far as the arena's maps lay them (up to 4600: ground 100 of speed 150, a
    // blocking wall 101) and the creatures' outfits.
    bool loadArenaAppearances(int version)
    {
        datgen::DatFile dat;
        dat.counts[0] = 4600;
        dat.counts[1] = 128;
        dat.at(0, 100).u16(0, 150);
        dat.at(0, 101).flag(2).flag(12).flag(13);
        m_workDir.write("things.dat", datgen::build(dat, {version}));
        return g_things.loadDat("things.dat");
    }

    // The match view at the 640 x 512 layout, taken away again by closeArena. Its geometry (and
    // so the fire point) needs a texture size; no GL context is made.
    void openMatchView()
    {
        arenaLayout() = arenaComputeLayout(Size(640, 512));
        m_maxTexture = g_graphics.getMaxTextureSize();
        g_graphics.setMaxTextureSize(4096);
        g_arena->mapView = arenaCreateView();
        m_viewOpen = true;
    }

    static bool hasLine(const std::string& text)
    {
        return std::any_of(g_arena->statusHistory.begin(), g_arena->statusHistory.end(),
                           [&](const ArenaStatusLine& line) { return line.text == text; });
    }

    static InputEvent pressAt(const Rect& rect)
    {
        InputEvent event;
        event.type = Fw::MousePress;
        event.mouseButton = Fw::MouseLeftButton;
        event.mousePos = rect.center();
        return event;
    }

    class KeysWindow : public StubWindow
    {
    public:
        KeysWindow() { m_focused = true; }
        void setKey(int key, bool down) { m_keysState[static_cast<Fw::Key>(key)] = down; }
    };
    KeysWindow m_window;

private:
    bool m_viewOpen = false;
    int m_maxTexture = 0;
};
