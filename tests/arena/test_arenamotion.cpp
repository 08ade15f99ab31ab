/*
 * Exercises the integer motion code against hand-worked results and against the arenatwin port.
 * Positions are world units, 8192 to a tile, and a speed is units per 1000 ticks, so a tick may
 * move a fraction, whose rest is kept in remX and remY. Apart from the projectedSpeed test, an
 * actor is placed with at, changed in place by integrate and then read back.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <client/arena/arenamotion.h>

#include "twinmotion.h"

namespace {

constexpr int32_t kTile = 8192;

/// A 12 x 12 open floor from tile (100, 100) with a wall at (106, 105).
struct OpenFloor
{
    // grid is built from this vector's raw pointer, so the vector has to stay in place and keep
    // its size while grid is used.
    std::vector<uint8_t> cells = std::vector<uint8_t>(144, 0);
    ArenaWallGrid grid;
    OpenFloor()
    {
        // Cells are stored row by row: this is row 5, column 6 from the origin (100, 100).
        cells[5 * 12 + 6] = 1;
        grid = ArenaWallGrid{100, 100, 12, 12, cells.data()};
    }
};

ArenaMotion at(int32_t x, int32_t y)
{
    ArenaMotion m;
    m.x = x;
    m.y = y;
    return m;
}

} // namespace

TEST(ArenaMotion, IntegrateTable)
{
    OpenFloor floor;
    const int32_t cx = 101 * kTile + 4096;
    const int32_t cy = 101 * kTile + 4096;
    struct Row
    {
        const char* name;
        uint8_t directions;
        int32_t speed;
        int32_t ticks;
        int32_t dx, dy;
    };
    // Direction bits are 1 north (y falls), 2 east, 4 south and 8 west. A diagonal shares the
    // speed between the axes: 32768 / sqrt(2) = 23170.47, of which the whole 23170 shows in the
    // position.
    const Row rows[] = {
        {"diagonal at 32768 for 1000 ticks", 2 | 4, 32768, 1000, 23170, 23170},
        {"east and west cancel", 1 | 2 | 8, 8192, 1000, 0, -8192},
        {"all four held", 15, 8192, 1000, 0, 0},
        {"speed 256000 for 1000 ticks", 4, 256000, 1000, 0, 8 * kTile - 0}, // stops at the floor's end below
        {"256000 west for 10 ticks", 8, 256000, 10, -2560, 0},
        {"slow speed carries remainders", 2, 1, 1000, 1, 0},
    };
    for(const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArenaMotion m = at(cx, cy);
        ArenaMotion::integrate(m, r.directions, r.speed, r.ticks, floor.grid);
        // Checked by where it ends: 256 units a tick cover the 84480 units to the limit in exactly
        // 330 ticks, and the other 670 are refused.
        if(r.speed == 256000 && r.ticks == 1000) {
            // The floor ends at tile 112: the actor's box stops 1536 short of it.
            EXPECT_EQ(m.y, 112 * kTile - 1536);
            continue;
        }
        EXPECT_EQ(m.x - cx, r.dx);
        EXPECT_EQ(m.y - cy, r.dy);
    }
}

TEST(ArenaMotion, SpeedLimitMovesExactlyOnAnOpenGrid)
{
    std::vector<uint8_t> cells(64 * 64, 0);
    const ArenaWallGrid grid{0, 0, 64, 64, cells.data()};
    ArenaMotion m = at(2 * kTile, 2 * kTile);
    ArenaMotion::integrate(m, ArenaDirection::East, 256000, 1000, grid);
    EXPECT_EQ(m.x, 2 * kTile + 256000);
    EXPECT_EQ(m.remX, 0);
}

TEST(ArenaMotion, WallStopsOneAxisAndTheOtherSlides)
{
    OpenFloor floor;
    // Against the floor's east end, moving south-east: x is refused, y goes on at the diagonal rate.
    ArenaMotion m = at(112 * kTile - 1536, 103 * kTile + 4096);
    ArenaMotion::integrate(m, ArenaDirection::East | ArenaDirection::South, 32768, 500, floor.grid);
    EXPECT_EQ(m.x, 112 * kTile - 1536);
    EXPECT_EQ(m.remX, 0);
    EXPECT_EQ(m.y, 103 * kTile + 4096 + 11585);
    // Into the single wall from the west: x stops within one step (32.768 units) of the grown edge.
    ArenaMotion w = at(106 * kTile - 1536 - 100, 105 * kTile + 4096);
    // Three steps cover 98.3 of the 100 units and the fourth would pass the edge, so the checks
    // below allow a gap of up to one step.
    ArenaMotion::integrate(w, ArenaDirection::East, 32768, 500, floor.grid);
    EXPECT_LE(w.x, 106 * kTile - 1536);
    EXPECT_GT(w.x, 106 * kTile - 1536 - 33);
    EXPECT_EQ(w.remX, 0);
    ArenaMotion none = at(106 * kTile - 1536, 105 * kTile + 4096);
    ArenaMotion::integrate(none, ArenaDirection::East, 32768, 100, ArenaWallGrid{});
    EXPECT_EQ(none.x, 106 * kTile - 1536) << "a grid without cells refuses every move";
}

TEST(ArenaMotion, ProjectedSpeedFollowsTheActualMove)
{
    OpenFloor floor;
    const ArenaMotion free = at(101 * kTile + 4096, 101 * kTile + 4096);
    EXPECT_DOUBLE_EQ(ArenaMotion::projectedSpeed(floor.grid, 1, 0, free, ArenaDirection::East, 32768), 1.0);
    EXPECT_DOUBLE_EQ(
        ArenaMotion::projectedSpeed(floor.grid, 1, 0, free, ArenaDirection::East | ArenaDirection::West, 32768), 0.0);
    // The result is the share of the full speed that falls along (1, 0), so a free diagonal gives
    // about 0.707.
    EXPECT_NEAR(
        ArenaMotion::projectedSpeed(floor.grid, 1, 0, free, ArenaDirection::East | ArenaDirection::South, 32768),
        std::sqrt(0.5), 1e-3);
    // Against the wall only the sliding axis counts.
    const ArenaMotion blocked = at(106 * kTile - 1536, 105 * kTile + 4096);
    // East is refused and the slide south is at right angles to (1, 0), so nothing is left to
    // count.
    EXPECT_NEAR(
        ArenaMotion::projectedSpeed(floor.grid, 1, 0, blocked, ArenaDirection::East | ArenaDirection::South, 32768),
        0.0, 1e-9);
}

TEST(ArenaMotion, MatchesTheServerPortOnRandomRuns)
{
    const arenatwin::Grid twinGrid = arenatwin::defaultGrid();
    const ArenaWallGrid& grid = arenaDefaultWallGrid();
    std::mt19937 random(51);
    for(int run = 0; run < 40; ++run) {
        ArenaMotion m = at(1610 * kTile + 4096, 1609 * kTile + 4096);
        arenatwin::Body b{m.x, m.y};
        for(int leg = 0; leg < 60; ++leg) {
            const uint8_t keys = uint8_t(random() % 16);
            const int32_t speed = int32_t(random() % 256001);
            const int ticks = int(random() % 200);
            ArenaMotion::integrate(m, keys, speed, ticks, grid);
            arenatwin::integrate(b, keys, speed, ticks, twinGrid);
            ASSERT_EQ(m.x, b.x) << run << "/" << leg;
            ASSERT_EQ(m.y, b.y) << run << "/" << leg;
            // Remainders carry over from leg to leg, so they are compared too: a difference here
            // might show in x or y only some ticks later.
            ASSERT_EQ(m.remX, b.fracX);
            ASSERT_EQ(m.remY, b.fracY);
        }
    }
}
