/*
 * Times the drawing of 100 fully dressed creatures with their names and health bars, and counts
 * the painter calls this takes. The helpers generate a font sheet, sprites and an appearance file.
 * The benchmark writes these to a fresh directory, starts the global managers and loads them. One
 * lambda draws a whole frame, first in the timed loop on the real painter and then once more under
 * a recorder. The creatures live in an inner block, so they are gone before the managers shut
 * down.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <sstream>
#include <string>
#include <vector>

#include <client/game/game.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/monster.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/pngencoder.h>
#include <framework/lua/luainterface.h>
#include <tests/support/glcontext.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

constexpr int kCreatures = 100;
constexpr uint16 kOutfit = 1;
constexpr uint16 kMount = 2;

std::string pngBytes(int width, int height, const std::vector<uint8>& pixels)
{
    std::ostringstream out;
    save_png(out, uint32_t(width), uint32_t(height), 4, pixels.data());
    return out.str();
}

// A font for the names: 8 x 10 cells, every letter opaque over 6 columns.
std::string glyphSheet()
{
    const int width = 128, height = 140;
    std::vector<uint8> pixels(size_t(width) * height * 4, 0);
    for(int code = 'A'; code <= 'z'; ++code) {
        // Cells are numbered from character code 32, 16 to a row. 'A' is 65, so its index 33 gives
        // column 1 of row 2, at pixel (8, 20). Codes outside 'A' to 'z' stay transparent, which is
        // enough for the names used below.
        const int cellX = (code - 32) % 16 * 8, cellY = (code - 32) / 16 * 10;
        for(int y = cellY; y < cellY + 10; ++y)
            for(int x = cellX; x < cellX + 6; ++x)
                std::fill_n(&pixels[(size_t(y) * width + x) * 4], 4, uint8(255));
    }
    return pngBytes(width, height, pixels);
}

// A two-layer outfit with two addons and a mounted pattern, and its mount.
datgen::DatFile outfitFile()
{
    datgen::DatFile file;
    file.counts[1] = kMount;
    datgen::FrameGroup& outfit = file.at(1, kOutfit).group();
    outfit.layers = 2;
    outfit.patternX = 4;
    outfit.patternY = 3;
    outfit.patternZ = 2;
    outfit.phases = 3;
    // The list needs one sprite for each combination: 2 layers * 4 * 3 * 2 patterns * 3 phases =
    // 144. Alternating 1 and 2 gives the first layer the plain sprite and the second the coloured
    // one, with the layer as the fastest-running index. Changing a pattern or phase count means
    // changing this product too.
    for(uint32_t i = 0; i < 2 * 4 * 3 * 2 * 3; ++i)
        outfit.sprites.push_back(i % 2 == 0 ? 1 : 2);
    datgen::FrameGroup& mount = file.at(1, kMount).point(24, 8, 8).group();
    mount.patternX = 4;
    mount.phases = 3;
    // 4 directions' patterns times 3 phases make 12 sprites, all the plain one.
    mount.sprites.assign(12, 1);
    return file;
}

std::vector<tools::SprSprite> sprites()
{
    const tools::SprPixel white{200, 200, 200}, yellow{255, 255, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    // Sprite ids in the appearance file count from 1, so list[0] is sprite 1 and list[1] is sprite
    // 2.
    std::vector<tools::SprSprite> list(2);
    list[0].runs = {{0, std::vector<tools::SprPixel>(1024, white)}};
    std::vector<tools::SprPixel> quadrants;
    for(int y = 0; y < 32; ++y)
        for(int x = 0; x < 32; ++x)
            quadrants.push_back(y < 16 ? (x < 16 ? yellow : red) : (x < 16 ? green : blue));
    list[1].runs = {{0, quadrants}};
    return list;
}

// 100 creatures with two-layer outfits, both addons and mounts, with names and health bars,
// drawn as one map frame on the OpenGL 2 painter (finished on the driver each frame). Counts
// the painter calls each creature makes.
void BM_DrawCreatures(benchmark::State& state)
{
    test::GlContext context(800, 600);
    if(!context.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    test::TempDir dir;
    g_resources.init(nullptr);
    g_resources.setWriteDir(dir.dir());
    g_resources.addSearchPath(dir.dir());
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_things.init();
    // The engine has to be chosen before graphics starts. The choice is global, so the end of the
    // benchmark sets it back.
    g_graphics.setPreferredPainterEngine(Graphics::PainterEngineOpenGL2);
    g_graphics.init();
    g_graphics.resize(Size(800, 600));
    g_game.setClientVersion(860);
    for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
        g_game.disableFeature(feature);
    dir.write("fonts/sheet.png", glyphSheet());
    // The font is registered under the inner name given here, though its glyphs are the solid
    // blocks of the generated sheet.
    dir.write("fonts/names.qzfont", "Font\n  name: verdana-11px-rounded\n  texture: sheet\n  height: 10\n"
                                    "  glyph-size: 8 10\n  spacing: 1 0\n");
    g_fonts.importFont("/fonts/names");
    tools::SprPlan plan;
    plan.sprites = sprites();
    dir.write("outfits.spr", tools::makeSpr(plan));
    // The file is built for 860, the same version the game was set to above, so writer and reader
    // agree on the layout.
    dir.write("outfits.dat", datgen::build(outfitFile(), {860}));
    if(!g_sprites.loadSpr("outfits") || !g_things.loadDat("outfits")) {
        state.SkipWithError("the appearance files did not load");
        return;
    }

    {
        std::vector<CreaturePtr> creatures;
        for(int i = 0; i < kCreatures; ++i) {
            const CreaturePtr creature(new Monster);
            Outfit outfit;
            outfit.setId(kOutfit);
            outfit.setMount(kMount);
            outfit.setAddons(3);
            // The remainders keep the four colours within 0 to 132, and the different factors keep
            // them from moving together: creature 20 gets 20, 7, 87 and 127.
            outfit.setHead(i % 133);
            outfit.setBody((i * 7) % 133);
            outfit.setLegs((i * 11) % 133);
            outfit.setFeet((i * 13) % 133);
            creature->setOutfit(outfit);
            creature->setName("Creature" + std::string(1, static_cast<char>('A' + i % 26)));
            // Health runs from 1 to 100 and is never 0, so no creature is drawn as dead.
            creature->setHealthPercent(static_cast<uint8>(i % 100 + 1));
            creature->setDirection(static_cast<Qzc::Direction>(i % 4));
            creatures.push_back(creature);
        }
        const Rect view(0, 0, 800, 600);
        auto frame = [&] {
            for(int i = 0; i < kCreatures; ++i) {
                // Ten creatures to a row: number 37 stands at (32 + 7 * 72, 48 + 3 * 54) = (536,
                // 210). The last one, at (680, 534), is still inside the 800 x 600 view.
                const Point dest(32 + i % 10 * 72, 48 + i / 10 * 54);
                creatures[i]->draw(dest, 1.0f, true);
                creatures[i]->drawInformation(dest + Point(16, -20), false, view, 0x1000 | 0x2000);
            }
        };
        for(auto _ : state) {
            g_painter->clear(Color::black);
            frame();
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * kCreatures);

        // Recording starts after the timed loop so that it cannot affect the times. The lambda
        // leaves out the clear, so only calls made for creatures are counted: 1500 calls would
        // report 15.
        RecordingPainter recorder;
        frame();
        state.counters["painter_calls_per_creature"] =
            static_cast<double>(recorder.take().size()) / static_cast<double>(kCreatures);
    }

    // Appearances and sprites go before graphics, and the resource manager that served their files
    // goes last.
    g_things.terminate();
    g_sprites.terminate();
    g_fonts.clearFonts();
    g_graphics.terminate();
    g_graphics.setPreferredPainterEngine(Graphics::PainterEngineAny);
    g_game.setClientVersion(0);
    g_lua.closeLuaState();
    g_resources.removeSearchPath(dir.dir());
    g_resources.terminate();
}
BENCHMARK(BM_DrawCreatures)->Unit(benchmark::kMillisecond);

} // namespace
