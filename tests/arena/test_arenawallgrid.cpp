/*
 * Checks the arena's wall grid and the line tests built on it. The default grid is compared cell
 * by cell with the one from twinmotion.h, then segments are tried against walls and grid limits,
 * and last the clipping of a segment against a single box. Walls count as grown by 1536 units and
 * the grid's outer limit as drawn in by the same amount; touching either line is still clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <client/arena/arenawallgrid.h>

#include "twinmotion.h"

namespace {

double centre(int tile)
{
    return tile * 8192.0 + 4096.0;
}

} // namespace

TEST(ArenaWallGrid, DefaultGridMatchesTheTwinsDrawing)
{
    const ArenaWallGrid& grid = arenaDefaultWallGrid();
    const arenatwin::Grid twin = arenatwin::defaultGrid();
    // The loops below index cells with 31 and 27 as fixed numbers, so a wrong size has to stop the
    // test before they run.
    ASSERT_EQ(grid.originX, 1605);
    ASSERT_EQ(grid.originY, 1605);
    ASSERT_EQ(grid.width, 31);
    ASSERT_EQ(grid.height, 27);
    int walls = 0;
    for(int row = 0; row < 27; ++row)
        for(int column = 0; column < 31; ++column) {
            const bool wall = grid.cells[row * 31 + column] != 0;
            walls += wall;
            EXPECT_EQ(wall, twin.wall(1605 + column, 1605 + row)) << row << "," << column;
        }
    // The fixed total also catches a change made to both grids alike, which the comparison cannot
    // see.
    EXPECT_EQ(walls, 180);
}

TEST(ArenaWallGrid, SegmentsOnTheDefaultGrid)
{
    // Comparisons with NaN are false, so a check written as "reject if outside" would let it
    // through; the result must still be not clear.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double minX = 1605 * 8192.0 + 1536;
    const double maxX = (1605 + 31) * 8192.0 - 1536;
    const double y = centre(1609);
    // The wall at column 6 of rows 12-14 (tile 1611) grown by 1536: x from 1611*8192-1536.
    const double wallLeft = 1611 * 8192.0 - 1536;
    struct Row
    {
        const char* name;
        double x0, y0, x1, y1;
        bool clear;
    };
    // Where start and end are equal the segment is a point, which must be tested like a line. The
    // pair at wallLeft and wallLeft + 1 fixes the edge to one unit.
    const Row rows[] = {
        {"between tile centres", centre(1610), centre(1608), centre(1612), centre(1608), true},
        {"length 0 on open floor", centre(1610), centre(1609), centre(1610), centre(1609), true},
        {"across the wall at 1611,1617", centre(1608), centre(1617), centre(1615), centre(1617), false},
        {"inside a wall", centre(1606), centre(1606), centre(1606), centre(1606), false},
        {"length 0 inside a grown box", wallLeft + 1, centre(1617), wallLeft + 1, centre(1617), false},
        {"along the grown box's edge", wallLeft, centre(1615), wallLeft, centre(1620), true},
        {"one unit into the grown box", wallLeft + 1, centre(1615), wallLeft + 1, centre(1620), false},
        {"margin limit low", minX, y, minX + 100, y, false}, // column 0 is a wall all the way down
        {"margin limit high", maxX, y, maxX, y, false},
        {"NaN", nan, y, centre(1610), y, false},
        {"infinity", centre(1610), y, inf, y, false},
    };
    for(const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(arenaLineClear(r.x0, r.y0, r.x1, r.y1), r.clear);
    }
}

TEST(ArenaWallGrid, MarginIsInclusiveOnAnOpenGrid)
{
    const uint8_t open[9] = {};
    // With no walls in the 3 by 3 cells, only the outer limit can refuse a segment. Each later
    // call moves one coordinate one unit past it.
    const ArenaWallGrid grid{10, 20, 3, 3, open};
    const double lowX = 10 * 8192.0 + 1536;
    const double highX = 13 * 8192.0 - 1536;
    const double lowY = 20 * 8192.0 + 1536;
    const double highY = 23 * 8192.0 - 1536;
    EXPECT_TRUE(arenaSegmentClear(lowX, lowY, highX, highY, grid));
    EXPECT_FALSE(arenaSegmentClear(lowX - 1, lowY, highX, highY, grid));
    EXPECT_FALSE(arenaSegmentClear(lowX, lowY - 1, highX, highY, grid));
    EXPECT_FALSE(arenaSegmentClear(lowX, lowY, highX + 1, highY, grid));
    EXPECT_FALSE(arenaSegmentClear(lowX, lowY, highX, highY + 1, grid));
    // A grid without cells or without width has no clear segment, and its cells must not be read.
    EXPECT_FALSE(arenaSegmentClear(lowX, lowY, highX, highY, ArenaWallGrid{10, 20, 3, 3, nullptr}));
    EXPECT_FALSE(arenaSegmentClear(lowX, lowY, highX, highY, ArenaWallGrid{10, 20, 0, 3, open}));
}

TEST(ArenaWallGrid, ClipSegmentTreatsTheBoxAsOpen)
{
    struct Row
    {
        const char* name;
        double x0, y0, dx, dy;
        bool clips;
    };
    // The third and fourth numbers are a direction, not an end point: the corner row runs from
    // (-1, 1) by (2, -2) to (1, -1) and meets the box at (0, 0) alone.
    const Row rows[] = {
        {"through the middle", -1, 5, 12, 0, true},    {"along the top edge", -1, 0, 12, 0, false},
        {"grazing a corner", -1, 1, 2, -2, false},     {"ending on the edge", -5, 5, 5, 0, false},
        {"ending one unit inside", -5, 5, 6, 0, true}, {"a point inside", 5, 5, 0, 0, true},
        {"a point on the edge", 0, 5, 0, 0, false},    {"diagonal across", -1, -1, 12, 12, true},
    };
    for(const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(arenaClipSegment(r.x0, r.y0, r.dx, r.dy, 0, 0, 10, 10), r.clips);
    }
}
