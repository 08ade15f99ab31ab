#pragma once

#include <tests/graphics/gl/glyphsheettest.h>

#include <algorithm>
#include <cfloat>

#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <tests/objects/mapobjectsfixture.h>
#include <tests/support/recordingpainter.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace test {

// Writes down, besides what RecordingPainter notes, the box around the quads of a text draw.
class TextRecordingPainter : public RecordingPainter
{
public:
    void drawTextureCoords(CoordsBuffer& coords, const TexturePtr& texture) override
    {
        float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
        const float* data = coords.getVertexData();
        for(uint32 i = 0; i < coords.getVertexCount(); ++i) {
            left = std::min(left, data[2 * i]);
            right = std::max(right, data[2 * i]);
            top = std::min(top, data[2 * i + 1]);
            bottom = std::max(bottom, data[2 * i + 1]);
        }
        note("text " + std::to_string(int(left)) + "," + std::to_string(int(top)) + "," + std::to_string(int(right)) +
             "," + std::to_string(int(bottom)));
    }
};

// The appearances of mapObjectsDat over sprites that each hold one red pixel at a place of
// their own (sprite k at x k mod 32, y k div 32), so that a drawn rectangle tells which frame
// was drawn; and the generated glyph sheet as the font "verdana-11px-rounded", whose lines are
// 10 pixels high.
class MapObjectsGlTest : public GlyphSheetTest
{
protected:
    static constexpr int kSprites = 100;

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        write("fonts/verdana.qzfont", "Font\n  name: verdana-11px-rounded\n  texture: sheet\n  height: 10\n"
                                      "  glyph-size: 8 10\n  spacing: 1 2\n");
        ASSERT_TRUE(g_fonts.importFont("/fonts/verdana"));
        g_lua.init();
        g_things.init();
        g_game.setClientVersion(1000);
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);
        tools::SprPlan plan;
        for(int k = 1; k <= kSprites; ++k) {
            tools::SprSprite sprite;
            sprite.runs = {{uint16(k), {tools::SprPixel{255, 0, 0}}}};
            plan.sprites.push_back(sprite);
        }
        write("things.spr", tools::makeSpr(plan));
        ASSERT_TRUE(g_sprites.loadSpr("things"));
        write("things.dat", datgen::build(mapObjectsDat(), {1000}));
        ASSERT_TRUE(g_things.loadDat("things"));
    }
    void TearDown() override
    {
        drainMap();
        g_game.disableFeature(Qzc::SlantedRisingText);
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    // What the appearance itself draws for the frame, to compare a thing's drawing with.
    static std::vector<std::string> frameDraw(ThingType* type, const Point& dest, int xPattern, int yPattern, int phase)
    {
        RecordingPainter painter;
        type->draw(dest, 1.0f, 0, xPattern, yPattern, 0, phase);
        return painter.take();
    }
};

} // namespace test
