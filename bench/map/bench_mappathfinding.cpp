#include <benchmark/benchmark.h>

#include "qzmmbenchfixture.h"

#include <client/map/map.h>

namespace {

// The local player's automatic walk asks with this limit.
constexpr int kComplexity = 50000;
const Position kStart(1000, 1000, 7);
const Position kGoal(1060, 1000, 7);

// 512 x 512 remembered positions around the start, all seen and walkable; the map knows no
// tile and is aware of nothing, so the minimap decides every square.
std::vector<tools::QzmmRecord> explored(const tools::QzmmTiles& tiles)
{
    return QzmmBenchFixture::grid(
        8 * 8, 8, [&tiles](int) { return tiles; }, 768, 768);
}

void run(benchmark::State& state, int flags, Qzc::PathFindResult expected)
{
    for(auto _ : state) {
        auto [dirs, result] = g_map.findPath(kStart, kGoal, kComplexity, flags);
        benchmark::DoNotOptimize(dirs.data());
        if(result != expected)
            state.SkipWithError("unexpected result");
    }
}

// An open floor to a goal 60 squares east.
void BM_FindPathOpen(benchmark::State& state)
{
    QzmmBenchFixture fixture(explored(tools::QzmmTiles(1, 24, 15)));
    if(!g_minimap.loadQzmm("bench.qzmm"))
        return state.SkipWithError("the QZMM file did not load");
    run(state, 0, Qzc::PathFound);
}
BENCHMARK(BM_FindPathOpen)->Unit(benchmark::kMillisecond);

// The goal is walled in: the search runs until the complexity limit (the worst case).
void BM_FindPathWalledGoal(benchmark::State& state)
{
    // The goal's block starts at (1024, 960); a ring of not-walkable squares around the goal.
    tools::QzmmTiles ring(1, 24, 15);
    for(int dx = -1; dx <= 1; ++dx)
        for(int dy = -1; dy <= 1; ++dy)
            if(dx || dy)
                ring.set(kGoal.x - 1024 + dx, kGoal.y - 960 + dy, 1 | 4, 24, 15);
    std::vector<tools::QzmmRecord> records = explored(tools::QzmmTiles(1, 24, 15));
    for(tools::QzmmRecord& record : records) {
        if(record.x == 1024 && record.y == 960)
            record = tools::blockRecord(1024, 960, 7, ring);
    }
    QzmmBenchFixture fixture(records);
    if(!g_minimap.loadQzmm("bench.qzmm"))
        return state.SkipWithError("the QZMM file did not load");
    run(state, 0, Qzc::PathTooComplex);
}
BENCHMARK(BM_FindPathWalledGoal)->Unit(benchmark::kMillisecond);

// Nothing remembered: flag 1 lets the search cross never-seen squares.
void BM_FindPathUnseen(benchmark::State& state)
{
    QzmmBenchFixture fixture({});
    run(state, Qzc::PathAcceptUnseen, Qzc::PathFound);
}
BENCHMARK(BM_FindPathUnseen)->Unit(benchmark::kMillisecond);

} // namespace
