#pragma once

#include <tests/graphics/gl/glyphsheettest.h>

#include <memory>
#include <string>
#include <vector>

#include <client/arena/arenaclient.h>
#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>
#include <tests/arena/client/arenaappearances.h>
#include <tests/arena/client/arenauirecorder.h>
#include <tests/arena/client/arenawindow.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>
#include <tests/support/recordingpainter.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

// The arena's drawing on a headless GL context: generated flat-colour pictures under
// "/arena-ui/", the four arena fonts over the glyph sheet, the widget tree with a "Panel"
// style and the ability bar file, a recording ArenaUi table, a window the test steers and a
// manual clock at 0, so the arena's milliseconds are the clock's.
class ArenaDrawTest : public GlyphSheetTest
{
protected:
    using GlyphSheetTest::GlyphSheetTest;

    static constexpr const char* kFonts[] = {"verdana-11px-rounded", "verdana-11px-antialised", "sans-bold-16px",
                                             "terminus-14px-bold"};

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        m_clock = std::make_unique<ManualClock>(0);
        g_app.setWindow(&m_window);
        g_textures.init();
        g_lua.init();
        registerUiLuaFunctions();
        g_ui.init();
        write("fonts/test.qzfont", fontFile("test"));
        ASSERT_TRUE(g_fonts.importFont("/fonts/test"));
        g_fonts.setDefaultFont("test");
        for(const char* name : kFonts) {
            write(std::string("fonts/") + name + ".qzfont", fontFile(name));
            ASSERT_TRUE(g_fonts.importFont(std::string("/fonts/") + name));
        }
        write("styles.qzui", "Panel < UIWidget\n");
        ASSERT_TRUE(g_ui.importStyle("/styles"));
        writeAbilityBar(4, true);
        arenaui::installRecorder();
        arenaSetTextObserver([this](const std::string& text, const Rect& rect, const Color& color) {
            m_texts.push_back({text, rect, color});
        });
    }

    void TearDown() override
    {
        arenaSetTextObserver(nullptr);
        ArenaClient::shutdown();
        if(m_world) {
            g_map.clean();
            g_map.setCentralPosition(Position());
            pumpDispatcher();
            g_things.terminate();
            g_sprites.terminate();
            g_game.setClientVersion(0);
        }
        pumpDispatcher(2);
        g_ui.terminate();
        g_lua.closeLuaState();
        g_fonts.clearFonts();
        g_textures.terminate();
        g_app.setWindow(&g_window);
        m_clock = nullptr;
        GlyphSheetTest::TearDown();
    }

    // An ability bar of that many slots, each with or without its "upgrade" mark.
    void writeAbilityBar(int slots, bool upgrade)
    {
        std::string text = "UIWidget\n  id: abilityBar\n";
        for(int n = 1; n <= slots; ++n) {
            text += "  UIWidget\n    id: slot" + std::to_string(n) + "\n";
            text += "    UIWidget\n      id: rank\n";
            if(upgrade)
                text += "    UIWidget\n      id: upgrade\n";
            text += "    UIWidget\n      id: button\n";
            for(const char* id : {"icon", "sweep", "number", "state"})
                text += "      UIWidget\n        id: " + std::string(id) + "\n";
        }
        write("arena-hud/abilitybar.qzui", text);
    }

    // A flat picture under "/arena-ui/".
    void picture(const std::string& name, int width, int height, const Color& color)
    {
        write("arena-ui/" + name, solidPng(width, height, color));
    }

    struct DrawnText
    {
        std::string text;
        Rect rect;
        Color color;
    };
    // The texts drawn in that colour (outlines and shadows are other colours).
    std::vector<std::string> textsIn(const Color& color) const
    {
        std::vector<std::string> found;
        for(const DrawnText& drawn : m_texts) {
            if(drawn.color == color)
                found.push_back(drawn.text);
        }
        return found;
    }
    bool drew(const std::string& text, const Color& color) const
    {
        for(const DrawnText& drawn : m_texts) {
            if(drawn.text == text && drawn.color == color)
                return true;
        }
        return false;
    }

    // Appearances with the arena's creature look type, effect 6 of 4 phases and missile 4 of
    // 3 x 3 patterns, and the map. With a sprite, look type 250 is a solid red tile facing
    // every way.
    void loadWorld(bool actorSprite = false)
    {
        m_world = true;
        registerThingLuaFunctions();
        registerCreatureLuaFunctions();
        registerLocalPlayerLuaFunctions();
        g_things.init();
        datgen::DatFile file = arenaappearances::file(250);
        const datgen::Layout layout = arenaappearances::layout();
        g_game.setClientVersion(layout.clientVersion);
        if(actorSprite) {
            datgen::FrameGroup& outfit = file.at(1, ArenaClient::kActorLookType).group();
            outfit.patternX = 4;
            outfit.sprites = {1, 1, 1, 1};
            tools::SprPlan plan;
            plan.sprites.resize(1);
            plan.sprites[0].runs = {{0, std::vector<tools::SprPixel>(32 * 32, tools::SprPixel{255, 0, 0, 255})}};
            write("things.spr", tools::makeSpr(plan));
            ASSERT_TRUE(g_sprites.loadSpr("things"));
        }
        write("things.dat", datgen::build(file, layout));
        ASSERT_TRUE(g_things.loadDat("things.dat"));
        g_map.init();
    }

    // One accepted snapshot of the local slot 1 at map units (x, y).
    static void pushLocalSnapshot(ArenaClient& arena, bool alive, double x, double y, uint64_t serverTimeMs)
    {
        arena.localSlot = 1;
        arena.snapshots.reset(1, 10);
        ArenaNet::Snapshot snapshot;
        snapshot.seq = 1;
        snapshot.serverTimeMs = serverTimeMs;
        ArenaNet::SnapshotPlayer player;
        player.slot = 1;
        player.streamId = 10;
        player.revision = 1;
        player.alive = alive ? 1 : 0;
        player.x = static_cast<uint32_t>(x * 256);
        player.y = static_cast<uint32_t>(y * 256);
        player.z = 7;
        player.speed = 8192;
        snapshot.players = {player};
        ASSERT_TRUE(arena.snapshots.push(snapshot, 0));
    }

    // The arena made by its own start.
    ArenaClient& startArena()
    {
        ArenaClient::start();
        return *g_arena;
    }

    std::unique_ptr<ManualClock> m_clock;
    bool m_world = false;
    ArenaTestWindow m_window;
    std::vector<DrawnText> m_texts;
};
