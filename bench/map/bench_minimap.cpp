#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <client/map/minimap.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/graphics.h>
#include <framework/stdext/color.h>
#include <tests/support/glcontext.h>
#include <tests/support/tempdir.h>
#include <tools/map/qzmmgenerator.h>

#include <cmath>
#include <string>

namespace {

constexpr int kScreen = 512;

// The minimap over a fresh mounted directory, filled from a generated QZMM file of the given
// blocks, laid out in rows of `columns` blocks on floor 7.
class QzmmFixture
{
public:
    QzmmFixture(int blocks, int columns)
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        tools::QzmmPlan plan;
        for(int i = 0; i < blocks; ++i) {
            const auto x = static_cast<uint16_t>((i % columns) * tools::kQzmmBlockSide);
            const auto y = static_cast<uint16_t>((i / columns) * tools::kQzmmBlockSide);
            plan.records.push_back(tools::blockRecord(x, y, 7, tools::patternTiles(i)));
        }
        m_dir.write("bench.qzmm", tools::makeQzmm(plan));
        g_minimap.clean();
    }
    ~QzmmFixture()
    {
        g_minimap.clean();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

private:
    test::TempDir m_dir;
};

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
        QzmmFixture fixture(32 * 32, 32);
        if(!g_minimap.loadQzmm("bench.qzmm")) {
            state.SkipWithError("the QZMM file did not load");
            return;
        }
        const float scale = std::pow(2.0f, static_cast<float>(state.range(0)));
        const Rect screen(0, 0, kScreen, kScreen);
        const Position center(1024, 1024, 7);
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
    QzmmFixture fixture(kFileBlocks, 100);
    for(auto _ : state) {
        if(!g_minimap.loadQzmm("bench.qzmm"))
            state.SkipWithError("the QZMM file did not load");
    }
    state.SetItemsProcessed(state.iterations() * kFileBlocks);
}
BENCHMARK(BM_LoadQzmm)->Unit(benchmark::kMillisecond);

void BM_SaveQzmm(benchmark::State& state)
{
    QzmmFixture fixture(kFileBlocks, 100);
    if(!g_minimap.loadQzmm("bench.qzmm")) {
        state.SkipWithError("the QZMM file did not load");
        return;
    }
    for(auto _ : state)
        g_minimap.saveQzmm("saved.qzmm");
    state.SetItemsProcessed(state.iterations() * kFileBlocks);
}
BENCHMARK(BM_SaveQzmm)->Unit(benchmark::kMillisecond);

} // namespace
