/*
 * Times the global minimap in three ways: drawing an explored area, loading a map file and saving
 * one. A fixture writes a generated file into a fresh directory and empties the minimap before and
 * after use. Only the drawing benchmark needs a GL context; the other two work on the file and the
 * minimap's data alone.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include "qzmmbenchfixture.h"

#include <framework/graphics/graphics.h>
#include <framework/stdext/color.h>
#include <tests/support/glcontext.h>

#include <cmath>

namespace {

constexpr int kScreen = 512;

// An explored area of 2048 x 2048 positions (32 x 32 blocks) drawn into 512 x 512 pixels
// around its centre at zoom -5, 0 and 5 (scale 2^zoom); the first draw builds the pictures.
void BM_MinimapDraw(benchmark::State& state)
{
    test::GlContext context(kScreen, kScreen);
    if(!context.isValid()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    g_graphics.init();
    g_graphics.resize(Size(kScreen, kScreen));
    {
        // The inner block ends the fixture, which cleans the minimap, before graphics is
        // terminated below.
        QzmmBenchFixture fixture(QzmmBenchFixture::grid(32 * 32, 32, tools::patternTiles));
        if(!g_minimap.loadQzmm("bench.qzmm")) {
            state.SkipWithError("the QZMM file did not load");
            return;
        }
        // The arguments -5, 0 and 5 give scales of 0.03125, 1 and 32.
        const float scale = std::pow(2.0f, static_cast<float>(state.range(0)));
        const Rect screen(0, 0, kScreen, kScreen);
        const Position center(1024, 1024, 7);
        // This untimed draw pays for building the pictures, so the loop measures repeated draws
        // only.
        g_minimap.draw(screen, center, scale, Color::black);
        for(auto _ : state) {
            g_minimap.draw(screen, center, scale, Color::black);
            glFinish();
        }
    }
    g_graphics.terminate();
}
BENCHMARK(BM_MinimapDraw)->Arg(-5)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kFileBlocks = 4000;

void BM_LoadQzmm(benchmark::State& state)
{
    // 4000 blocks in rows of 100 make 40 rows. Only the first iteration loads into an empty
    // minimap; later ones load over what is there.
    QzmmBenchFixture fixture(QzmmBenchFixture::grid(kFileBlocks, 100, tools::patternTiles));
    for(auto _ : state) {
        if(!g_minimap.loadQzmm("bench.qzmm"))
            state.SkipWithError("the QZMM file did not load");
    }
    state.SetItemsProcessed(state.iterations() * kFileBlocks);
}
BENCHMARK(BM_LoadQzmm)->Unit(benchmark::kMillisecond);

void BM_SaveQzmm(benchmark::State& state)
{
    QzmmBenchFixture fixture(QzmmBenchFixture::grid(kFileBlocks, 100, tools::patternTiles));
    if(!g_minimap.loadQzmm("bench.qzmm")) {
        state.SkipWithError("the QZMM file did not load");
        return;
    }
    // The loaded data stays the same, and the same file name is written again in each iteration.
    for(auto _ : state)
        g_minimap.saveQzmm("saved.qzmm");
    state.SetItemsProcessed(state.iterations() * kFileBlocks);
}
BENCHMARK(BM_SaveQzmm)->Unit(benchmark::kMillisecond);

} // namespace
