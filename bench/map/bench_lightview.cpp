/*
 * Measures how long LightView takes to draw 500 light sources in each of two blend modes, on an
 * off-screen-sized GL context made for the run. The sources are added once before timing, so the
 * loop holds just the draw and the wait for it to finish.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <client/map/lightview.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <tests/support/glcontext.h>

namespace {

constexpr int kMapWidth = 576;
constexpr int kMapHeight = 448;
constexpr int kSources = 500;

// Lights scattered over a light map of a 18 x 14 tile view, intensities 1..8 and varied colours.
void fill(LightView& view)
{
    view.reset();
    for(int i = 0; i < kSources; ++i) {
        // For light 10 this gives x = 370 and y = 530 % 448 = 82.
        const Point centre((i * 37) % kMapWidth, (i * 53) % kMapHeight);
        view.addLightSource(centre, 1.0f, Light{static_cast<uint8>(1 + i % 8), static_cast<uint8>(1 + (i * 7) % 215)});
    }
}

// Additive (0) against brightest-wins (1) blending.
void BM_LightViewDraw(benchmark::State& state)
{
    test::GlContext context(kMapWidth, kMapHeight);
    if(!context.isValid()) {
        state.SkipWithError(context.error().c_str());
        return;
    }
    g_graphics.init();
    g_graphics.resize(Size(kMapWidth, kMapHeight));
    {
        // The inner scope destroys the view before g_graphics is terminated.
        LightView view;
        view.resize(Size(kMapWidth, kMapHeight));
        view.setBlendMode(static_cast<int>(state.range(0)));
        view.setGlobalLight(Light{40, 215});
        fill(view);
        const Rect area(0, 0, kMapWidth, kMapHeight);
        for(auto _ : state) {
            view.draw(area, area);
            // GL commands may return before they are carried out; waiting here puts the drawing
            // itself into the measured time.
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * kSources);
    }
    g_graphics.terminate();
}
BENCHMARK(BM_LightViewDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
