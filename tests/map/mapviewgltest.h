#pragma once

#include <tests/graphics/gl/glyphsheettest.h>

#include <functional>
#include <string>
#include <vector>

#include <client/game/abilitystate.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/mapview.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/item.h>
#include <client/objects/monster.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/calllog.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>
#include <tests/objects/gl/generatedappearances.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace test {

/// A map view drawn on a headless context over flat-coloured generated appearances, with the
/// glyph sheet as the default font (digits of their own widths), a manual clock and an empty
/// map. The camera (100, 100, 7) shows in a destination of the frame buffer's visible size, so
/// one destination pixel is one frame-buffer pixel: tile (x, y, 7) lies at ((x - 93) * 32,
/// (y - 95) * 32) and a world point (wx, wy) at (wx - 93 * 32, wy - 95 * 32).
class MapViewGlTest : public GlyphSheetTest
{
protected:
    // Items.
    static constexpr uint16 kGreyGround = 100;
    static constexpr uint16 kBlueGround = 101;
    static constexpr uint16 kWhiteGround = 102;
    static constexpr uint16 kLamp = 103; // light of intensity 5, colour 215
    static constexpr uint16 kProbe = 104;
    static constexpr uint16 kFlyingItem = 2123; // two phases: yellow, orange
    // Effects: 1 with four phases of their own colour, 2 with two.
    static constexpr uint16 kBurst = 1;
    static constexpr uint16 kSpark = 2;
    static constexpr uint16 kMissile = 4; // 3 x 3 direction patterns of their own colour

    static constexpr Pixel kGrey{60, 60, 60, 255};
    static constexpr Pixel kBlue{0, 0, 255, 255};
    static constexpr Pixel kRed{255, 0, 0, 255};
    static constexpr Pixel kYellow{255, 255, 0, 255};
    static constexpr Pixel kOrange{255, 128, 0, 255};
    static Pixel missileColor(int x, int y) { return {uint8(20 * (y * 3 + x) + 10), 100, 200, 255}; }
    static Pixel burstColor(int phase) { return {200, uint8(10 + 40 * phase), 10, 255}; }

    static inline const Rect kDest{0, 0, 480, 352};
    static inline const Position kCamera{100, 100, 7};

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        writeSheet("fonts/sheet.png", {{'a', 5}, {'b', 6}, {'c', 5}, {'0', 5}, {'5', 3}, {'*', 7}});
        write("fonts/marks.qzfont", "Font\n  name: verdana-11px-rounded\n  texture: sheet\n  height: 10\n"
                                    "  glyph-size: 8 10\n  spacing: 1 0\n");
        ASSERT_TRUE(g_fonts.importFont("/fonts/marks"));
        g_fonts.setDefaultFont("verdana-11px-rounded");
        ASSERT_NO_FATAL_FAILURE(loadGeneratedAppearances(m_dir, sprites(), datFile()));
        g_map.init();
        g_graphics.setMaxTextureSize(4096);
        abilityState().reset();
        CallLog::setRecording(true);
        CallLog::take();
    }
    void TearDown() override
    {
        resetView();
        if(g_game.isOnline())
            g_game.processGameEnd();
        abilityState().reset();
        MapView::setOverheadLayer(nullptr);
        CallLog::take();
        CallLog::setRecording(false);
        g_map.clean();
        g_map.setCentralPosition(Position());
        advanceAndPump(m_clock, 5000, 100);
        releaseGeneratedAppearances();
        GlyphSheetTest::TearDown();
    }

    // A view on the camera, registered with the map as its owner would, made after the
    // graphics are up (a test may change the painter first).
    MapView& view()
    {
        if(!m_view) {
            m_view = MapViewPtr(new MapView);
            m_view->setCameraPosition(kCamera);
            g_map.addMapView(m_view);
        }
        return *m_view;
    }
    void resetView()
    {
        if(m_view)
            g_map.removeMapView(m_view);
        m_view = nullptr;
    }

    void fill(uint16 look, int floor, int fromX = 90, int toX = 110, int fromY = 92, int toY = 108)
    {
        for(int x = fromX; x <= toX; ++x)
            for(int y = fromY; y <= toY; ++y)
                g_map.addThing(Item::create(look), Position(x, y, floor));
    }
    MonsterPtr monster(uint32 id, const Position& pos, const std::string& name = "abc")
    {
        MonsterPtr creature(new Monster);
        creature->setId(id);
        creature->setName(name);
        creature->setHealthPercent(100);
        Outfit outfit;
        outfit.setId(1);
        creature->setOutfit(outfit);
        g_map.addCreature(creature);
        g_map.addThing(creature, pos);
        return creature;
    }

    void draw()
    {
        g_painter->clear(Color::black);
        view().draw(kDest);
    }
    static Point tileCorner(int x, int y) { return Point((x - 93) * 32, (y - 95) * 32); }
    static Point worldPoint(double x, double y) { return Point(int(x) - 93 * 32, int(y) - 95 * 32); }
    static double worldCenter(int tile) { return tile * 32.0 + 16; }

    // How many pixels of the rectangle pass the test.
    int countPixels(const Rect& area, const std::function<bool(const Pixel&)>& test) const
    {
        int n = 0;
        for(int y = area.top(); y <= area.bottom(); ++y)
            for(int x = area.left(); x <= area.right(); ++x)
                n += test(pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool near(const Pixel& a, const Pixel& b, int tolerance = 3)
    {
        for(int i = 0; i < 3; ++i)
            if(std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        return true;
    }

    void goOnline()
    {
        g_game.processGameStart();
        ASSERT_TRUE(g_game.isOnline());
    }

    ManualClock m_clock{100000};
    MapViewPtr m_view;

private:
    static tools::SprSprite flat(const Pixel& color)
    {
        tools::SprSprite sprite;
        sprite.runs = {{0, std::vector<tools::SprPixel>(1024, tools::SprPixel{color[0], color[1], color[2]})}};
        return sprite;
    }

    // 1 grey, 2 blue, 3 red, 4 white, 5 yellow, 6 orange, 7 to 15 the missile's patterns,
    // 16 to 19 the burst's phases, 20 green.
    static std::vector<tools::SprSprite> sprites()
    {
        std::vector<tools::SprSprite> list = {flat(kGrey),   flat(kBlue),  flat(kRed), flat({255, 255, 255, 255}),
                                              flat(kYellow), flat(kOrange)};
        for(int y = 0; y < 3; ++y)
            for(int x = 0; x < 3; ++x)
                list.push_back(flat(missileColor(x, y)));
        for(int phase = 0; phase < 4; ++phase)
            list.push_back(flat(burstColor(phase)));
        list.push_back(flat({100, 255, 100, 255}));
        return list;
    }

    static datgen::DatFile datFile()
    {
        const auto code = [](int attr) { return static_cast<uint8_t>(attr); };
        datgen::DatFile file;
        file.counts[0] = kFlyingItem;
        file.counts[1] = 1;
        // Effect 13 is the invisible look.
        file.counts[2] = 13;
        file.counts[3] = kMissile;
        const auto ground = [&](uint16 id, uint32_t sprite) {
            file.at(0, id).u16(code(ThingAttrGround), 150).flag(code(ThingAttrFullGround)).group().sprites = {sprite};
        };
        ground(kGreyGround, 1);
        ground(kBlueGround, 2);
        ground(kWhiteGround, 4);
        file.at(0, kLamp).light(code(ThingAttrLight), 5, 215).group().sprites = {4};
        file.at(0, kProbe).group().sprites = {4};
        datgen::FrameGroup& flying = file.at(0, kFlyingItem).group();
        flying.phases = 2;
        flying.sprites = {5, 6};
        datgen::FrameGroup& outfit = file.at(1, 1).group();
        outfit.patternX = 4;
        outfit.sprites = {3, 3, 3, 3};
        datgen::FrameGroup& burst = file.at(2, kBurst).group();
        burst.phases = 4;
        burst.sprites = {16, 17, 18, 19};
        datgen::FrameGroup& spark = file.at(2, kSpark).group();
        spark.phases = 2;
        spark.sprites = {20, 20};
        datgen::FrameGroup& missile = file.at(3, kMissile).group();
        missile.patternX = 3;
        missile.patternY = 3;
        missile.sprites = {7, 8, 9, 10, 11, 12, 13, 14, 15};
        return file;
    }
};

} // namespace test
