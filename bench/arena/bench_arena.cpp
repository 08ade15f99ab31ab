/*
 * Times the arena's client-side computation on fixed data: prediction from recorded inputs, the
 * buffering and sampling of snapshots, and the wall check along a segment. The two prediction
 * benchmarks prepare one ArenaPredictor and run each iteration on a fresh copy of it, while the
 * other two keep one WalledFloor for the whole run. Positions count 8192 units to a tile, and the
 * random generators have fixed seeds, so that runs stay comparable.
 */
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <client/arena/arenapredictor.h>
#include <client/arena/arenasnapshotbuffer.h>
#include <client/arena/arenawallgrid.h>

namespace {

constexpr int32_t kTile = 8192;

/// A 60 x 50 floor with 458 wall cells: the border (216) and 242 pillars inside.
struct WalledFloor
{
    static constexpr int kWidth = 60;
    static constexpr int kHeight = 50;
    std::vector<uint8_t> cells = std::vector<uint8_t>(kWidth * kHeight, 0);
    ArenaWallGrid grid;
    int walls = 0;

    WalledFloor()
    {
        auto wall = [&](int column, int row) {
            uint8_t& cell = cells[row * kWidth + column];
            // Only a cell that was still empty counts, so the four corners, reached by both border
            // loops, count once: 2 * 60 + 2 * 50 - 4 = 216.
            walls += cell == 0;
            cell = 1;
        };
        for(int c = 0; c < kWidth; ++c) {
            wall(c, 0);
            wall(c, kHeight - 1);
        }
        for(int r = 0; r < kHeight; ++r) {
            wall(0, r);
            wall(kWidth - 1, r);
        }
        // A full row of pillars has 27 cells, at columns 3 to 55; eight such rows and 26 cells of
        // the ninth, at row 35, give the 242 that bring the count to 458.
        for(int r = 3; r < kHeight - 3 && walls < 458; r += 4)
            for(int c = 3; c < kWidth - 3 && walls < 458; c += 2)
                wall(c, r);
        // Built last, from a pointer to the finished cells; tile 1000, 1000 is its origin, which
        // the positions on this floor start from.
        grid = ArenaWallGrid{1000, 1000, kWidth, kHeight, cells.data()};
    }
};

ArenaNet::SnapshotPlayer player(uint32_t slot, uint32_t x, uint32_t y, uint64_t lastInput = 0)
{
    ArenaNet::SnapshotPlayer p;
    p.slot = slot;
    p.streamId = 40 + slot;
    p.revision = 1;
    p.alive = 1;
    p.x = x;
    p.y = y;
    p.z = 7;
    p.speed = 32768;
    p.lastInput = lastInput;
    return p;
}

const uint32_t kStartX = 1610 * kTile + 4096;
const uint32_t kStartY = 1609 * kTile + 4096;

ArenaPredictor fightingPredictor(uint64_t now)
{
    ArenaPredictor predictor;
    predictor.setGrid(arenaDefaultWallGrid());
    predictor.setFightActive(true);
    predictor.step(player(1, kStartX, kStartY), 50000, now);
    return predictor;
}

uint8_t keysFor(uint64_t i)
{
    static const uint8_t keys[] = {2, 4, 8, 1, 2 | 4, 8 | 1};
    return keys[i % 6];
}

// The worst frame: a 9999-tick gap simulated tick by tick with 1024 recorded inputs.
void BM_AdvanceToGapWith1024Inputs(benchmark::State& state)
{
    ArenaPredictor prepared = fightingPredictor(0); // seeded at 0: no snapshot stall applies
    // The inputs spread evenly over the gap: tick 1 for i = 0, tick 10 for i = 1, and tick 9990
    // for i = 1023, still before 9999.
    for(uint64_t i = 0; i < 1024; ++i)
        prepared.recordInput(i + 1, 1 + i * 9999 / 1024, true, keysFor(i));
    for(auto _ : state) {
        state.PauseTiming();
        ArenaPredictor predictor = prepared;
        state.ResumeTiming();
        benchmark::DoNotOptimize(predictor.advanceTo(9999.0));
    }
}
BENCHMARK(BM_AdvanceToGapWith1024Inputs)->Unit(benchmark::kMicrosecond);

// One reconciliation replaying 450 ticks of lag over 100 unacknowledged inputs.
void BM_StepWith450TicksOfLag(benchmark::State& state)
{
    ArenaPredictor prepared = fightingPredictor(1000);
    for(uint64_t i = 0; i < 100; ++i)
        prepared.recordInput(i + 1, 1000 + i * 9 / 2, true, keysFor(i));
    prepared.advanceTo(1449.0);
    for(auto _ : state) {
        state.PauseTiming();
        ArenaPredictor predictor = prepared;
        state.ResumeTiming();
        // The player's lastInput stays 0 while the inputs are numbered from 1, so none of the 100
        // is acknowledged.
        predictor.step(player(1, kStartX, kStartY), 50449, 1449);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepWith450TicksOfLag)->Unit(benchmark::kMicrosecond);

// One 60 Hz frame: a snapshot of two moving players arrives and the frame is sampled.
void BM_PushAndSampleAt60Hz(benchmark::State& state)
{
    WalledFloor floor;
    ArenaSnapshotBuffer buffer;
    buffer.setGrid(floor.grid);
    buffer.reset(1, 41);
    std::mt19937 random(7);
    uint64_t frame = 0;
    const uint32_t x0 = 1005 * kTile + 4096;
    const uint32_t y0 = 1002 * kTile + 4096;
    for(auto _ : state) {
        ++frame;
        const uint64_t local = 1000 + frame * 50 / 3;
        const uint32_t offset = uint32_t((frame % 120) * 300);
        ArenaNet::Snapshot snapshot{frame, 50000 + local, {player(1, x0 + offset, y0), player(2, x0, y0 + offset)}};
        buffer.push(snapshot, local + random() % 40);
        benchmark::DoNotOptimize(buffer.sample(double(local) + 20.0));
    }
}
BENCHMARK(BM_PushAndSampleAt60Hz);

// Moves between random points of a 458-wall grid.
void BM_SegmentClearOn458Walls(benchmark::State& state)
{
    WalledFloor floor;
    std::mt19937 random(3);
    std::vector<double> points;
    for(int i = 0; i < 4096; ++i) {
        // Columns 1 to 58 and rows 1 to 48 of the grid, so no point lies in the border.
        points.push_back((1001 + random() % 58) * double(kTile) + random() % kTile);
        points.push_back((1001 + random() % 48) * double(kTile) + random() % kTile);
    }
    size_t i = 0;
    for(auto _ : state) {
        // Each segment takes four doubles, that is two points; the highest index, 2046 * 4 + 3 =
        // 8187, stays inside the 8192 values.
        const double* p = &points[(i++ % 2047) * 4];
        benchmark::DoNotOptimize(arenaSegmentClear(p[0], p[1], p[2], p[3], floor.grid));
    }
    state.counters["walls"] = floor.walls;
}
BENCHMARK(BM_SegmentClearOn458Walls);

} // namespace
