/*
 * Measures the time and the GL calls needed to draw a fixed crowd of effects, missiles, rising
 * numbers and speech bubbles. The fixture starts graphics and the managers on a headless context,
 * then generates and loads the sprites, the appearances and a font. The benchmark puts the objects
 * on the global map but also keeps its own pointers, and each frame draws through those pointers
 * at computed screen points, not through the map. Time comes from a manual clock that stands still
 * during the loop, so every frame shows the same moment.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <sstream>
#include <vector>

#include <client/game/game.h>
#include <client/objects/animatedtext.h>
#include <client/objects/effect.h>
#include <client/objects/missile.h>
#include <client/objects/spritemanager.h>
#include <client/objects/statictext.h>
#include <client/objects/thingtypemanager.h>
#include <client/map/map.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/pngencoder.h>
#include <framework/lua/luainterface.h>
#include <tests/support/glcallcounter.h>
#include <tests/support/glcontext.h>
#include <tests/support/manualclock.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEffects = 200;
constexpr int kMissiles = 100;
constexpr int kAnimatedTexts = 100;
constexpr int kBubbles = 50;

// A headless context with graphics, 20 effects of 4 phases and 10 missiles of 9 patterns over
// striped sprites, and the text font over a glyph sheet of widths 3 to 7, in a fresh directory.
class MapObjectsBench
{
public:
    // Without a context the body stops before any manager is started. The destructor makes the
    // same test, so it tears down nothing that was never brought up.
    MapObjectsBench() : m_context(kWidth, kHeight)
    {
        if(!m_context.isValid())
            return;
        g_graphics.init();
        test::GlCallCounter::hookEntryPoints();
        g_graphics.resize(Size(kWidth, kHeight));
        g_painter->refreshState();
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        g_things.init();
        g_game.setClientVersion(1000);
        // Set after the version and before any file is loaded: the sprite plan and the layout
        // below leave the matching options at their defaults, and the loaders must expect the same
        // layout as the files have.
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);

        tools::SprPlan plan;
        for(uint32_t i = 0; i < 100; ++i)
            plan.sprites.push_back(tools::makeStripedSprite(i));
        m_dir.write("things.spr", tools::makeSpr(plan));
        datgen::DatFile file;
        file.counts[2] = 20;
        file.counts[3] = 10;
        for(int id = 1; id <= 20; ++id) {
            file.at(2, id).group().phases = 4;
            file.at(2, id).group().firstSprite = id;
        }
        for(int id = 1; id <= 10; ++id) {
            file.at(3, id).group().patternX = file.at(3, id).group().patternY = 3;
            file.at(3, id).group().firstSprite = 40 + id;
        }
        m_dir.write("things.dat", datgen::build(file, {1000}));
        g_sprites.loadSpr("things");
        g_things.loadDat("things");

        writeSheet();
        m_dir.write("verdana.qzfont", "Font\n  name: verdana-11px-rounded\n  texture: sheet\n  height: 12\n"
                                      "  glyph-size: 8 12\n  spacing: 1 2\n  space-width: 4\n");
        g_fonts.importFont("/verdana");
    }
    ~MapObjectsBench()
    {
        if(!m_context.isValid())
            return;
        g_map.clean();
        g_fonts.clearFonts();
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_graphics.terminate();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }
    bool isValid() const { return m_context.isValid(); }

private:
    // Draws 16 columns by 14 rows of cells, 8 x 12 pixels each, matching the glyph size in the
    // font file. Glyph i is an opaque white bar 3 + i % 5 pixels wide in a transparent cell: glyph
    // 20 lies in row 1, column 4, and fills x 32 to 34 and y 12 to 23.
    void writeSheet()
    {
        const int width = 8 * 16, height = 12 * 14;
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
        for(int i = 0; i < 224; ++i) {
            for(int y = i / 16 * 12; y < (i / 16 + 1) * 12; ++y)
                for(int x = i % 16 * 8; x < i % 16 * 8 + 3 + i % 5; ++x)
                    std::fill_n(&pixels[(size_t(y) * width + x) * 4], 4, uint8_t(255));
        }
        std::ostringstream out;
        save_png(out, uint32_t(width), uint32_t(height), 4, pixels.data());
        m_dir.write("sheet.png", out.str());
    }

    // Declared first and so destroyed last: the context still exists while the destructor shuts
    // graphics down.
    test::GlContext m_context;
    test::TempDir m_dir;
};

// Spreads the objects over the screen in a repeatable way, with x from 32 to 767 and y from 32 to
// 567. For i = 20, 740 % 736 + 32 gives x = 36 and 1060 % 536 + 32 gives y = 556.
Point spot(int i)
{
    return Point((i * 37) % (kWidth - 64) + 32, (i * 53) % (kHeight - 64) + 32);
}

// One frame of a busy fight: the effects on their tiles, the missiles in flight, the rising
// damage numbers and the speech bubbles, 300 ms after they all appeared.
void BM_MapObjectsFrame(benchmark::State& state)
{
    MapObjectsBench bench;
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ManualClock clock(1000);
    // This and the vectors below are declared after the fixture, so they release their objects
    // before it shuts the managers down.
    std::vector<EffectPtr> effects;
    for(int i = 0; i < kEffects; ++i) {
        EffectPtr effect(new Effect);
        effect->setId(1 + i % 20);
        g_map.addThing(effect, Position(100 + i % 15, 100 + i / 15, 7));
        effects.push_back(effect);
    }
    std::vector<MissilePtr> missiles;
    for(int i = 0; i < kMissiles; ++i) {
        MissilePtr missile(new Missile);
        missile->setId(1 + i % 10);
        const Position from(100 + i % 10, 100 + i / 10, 7);
        // The target lies up to 3 tiles away in x and 2 in y, which varies the directions: missile
        // 10 flies from (100, 101) to (100, 99).
        missile->setPath(from, Position(from.x + i % 7 - 3, from.y + i % 5 - 2, 7));
        g_map.addThing(missile, from);
        missiles.push_back(missile);
    }
    std::vector<AnimatedTextPtr> texts;
    for(int i = 0; i < kAnimatedTexts; ++i) {
        AnimatedTextPtr text(new AnimatedText);
        text->setColor(i % 216);
        text->setText(std::to_string(17 * i + 3));
        g_map.addThing(text, Position(100 + i % 10, 100 + i / 10, 7));
        texts.push_back(text);
    }
    std::vector<StaticTextPtr> bubbles;
    for(int i = 0; i < kBubbles; ++i) {
        StaticTextPtr bubble(new StaticText);
        for(int line = 0; line < 3; ++line)
            bubble->addMessage("Speaker " + std::to_string(i), Qzc::MessageMode(1),
                               "a line of speech number " + std::to_string(line));
        g_map.addThing(bubble, Position(100 + i % 10, 100 + i / 10, 7));
        bubbles.push_back(bubble);
    }
    clock.advance(300);

    const Rect screen(0, 0, kWidth, kHeight);
    // Leaves the calls made during setup out of the count; any extra calls of the first frame are
    // averaged in.
    test::GlCallCounter::reset();
    int64_t frames = 0;
    for(auto _ : state) {
        g_painter->clear(Color::black);
        // The last two arguments are the effect's tile offset from (107, 107): effect 112 stands
        // on that tile and gets 0, 0.
        for(int i = 0; i < kEffects; ++i)
            effects[i]->drawEffect(spot(i), 1.0f, true, i % 15 - 7, i / 15 - 7);
        for(int i = 0; i < kMissiles; ++i)
            missiles[i]->draw(spot(i), 1.0f, true);
        for(int i = 0; i < kAnimatedTexts; ++i)
            texts[i]->drawText(spot(i), screen);
        for(int i = 0; i < kBubbles; ++i)
            bubbles[i]->drawText(spot(i), screen);
        // Waits until the GL has carried out the frame's commands, so that their cost falls inside
        // the timed round.
        glFinish();
        ++frames;
    }
    state.counters["gl_calls_per_frame"] = double(test::GlCallCounter::total()) / double(frames);
    // Every expiry and removal event runs (a bubble's lines one a poll), so that nothing is left
    // holding the objects.
    clock.advance(20000);
    // Ten polls leave room to spare for the three lines of each bubble.
    for(int i = 0; i < 10; ++i)
        g_dispatcher.poll();
    g_map.clean();
}
BENCHMARK(BM_MapObjectsFrame)->Unit(benchmark::kMillisecond);

} // namespace
