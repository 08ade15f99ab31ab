/*
 * Decides whether an actor's square can move in a straight line without hitting a wall, by
 * treating the actor as its centre point and growing each wall cell by the actor's half-size
 * instead. arenaSegmentClear rejects unusable input and end points too near the border, picks the
 * cells around the segment and hands each wall's grown box to arenaClipSegment. The default grid
 * is painted from a table on first use and then shared by reference.
 */
#include <client/arena/arenawallgrid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kDefaultWidth = 31;
constexpr int kDefaultHeight = 27;

using DefaultCells = std::array<uint8_t, kDefaultWidth * kDefaultHeight>;

struct WallRows
{
    std::initializer_list<int> rows;
    std::initializer_list<std::pair<int, int>> columns; // inclusive ranges
};

DefaultCells buildDefaultCells()
{
    // Each entry paints the same inclusive wall columns into several rows: rows 10 and 16 both get
    // columns 0, 12 to 13, 17 to 18 and 30.
    const WallRows table[] = {
        {{0, 26}, {{0, 30}}},
        {{1, 25}, {{0, 2}, {8, 8}, {22, 22}, {28, 30}}},
        {{2, 6, 20, 24}, {{0, 1}, {29, 30}}},
        {{3, 4, 9, 17, 22, 23}, {{0, 0}, {30, 30}}},
        {{5, 21}, {{0, 0}, {9, 11}, {19, 21}, {30, 30}}},
        {{7, 19}, {{0, 0}, {4, 5}, {14, 16}, {25, 26}, {30, 30}}},
        {{8, 18}, {{0, 0}, {4, 4}, {26, 26}, {30, 30}}},
        {{10, 16}, {{0, 0}, {12, 13}, {17, 18}, {30, 30}}},
        {{11, 15}, {{0, 0}, {12, 12}, {18, 18}, {30, 30}}},
        {{12, 13, 14}, {{0, 0}, {6, 6}, {24, 24}, {30, 30}}},
    };
    // The braces zero the array, so whatever the table leaves out is open floor.
    DefaultCells cells{};
    for(const WallRows& entry : table)
        for(int row : entry.rows)
            for(auto [first, last] : entry.columns)
                for(int column = first; column <= last; ++column)
                    cells[row * kDefaultWidth + column] = 1;
    return cells;
}

bool isFiniteValue(double v)
{
    return std::isfinite(v);
}

} // namespace

bool ArenaWallGrid::isOpen(int64_t tileX, int64_t tileY) const
{
    if(!hasCells())
        return false;
    // With origin 1605, tile (1606, 1607) becomes column 1 and row 2, which is cell 2 * 31 + 1 =
    // 63.
    const int64_t column = tileX - originX;
    const int64_t row = tileY - originY;
    if(column < 0 || row < 0 || column >= width || row >= height)
        return false;
    return cells[row * width + column] == 0;
}

const ArenaWallGrid& arenaDefaultWallGrid()
{
    // The grid keeps a pointer into cells, so cells must be built first and must also be static.
    static const DefaultCells cells = buildDefaultCells();
    static const ArenaWallGrid grid{1605, 1605, kDefaultWidth, kDefaultHeight, cells.data()};
    return grid;
}

bool arenaClipSegment(double x0, double y0, double dx, double dy, double minX, double minY, double maxX, double maxY)
{
    // lo and hi bound the part of the segment, as fractions of its length, that lies inside the
    // box on the axes handled so far.
    double lo = 0.0;
    double hi = 1.0;
    const double starts[2] = {x0, y0};
    const double deltas[2] = {dx, dy};
    const double mins[2] = {minX, minY};
    const double maxs[2] = {maxX, maxY};
    for(int axis = 0; axis < 2; ++axis) {
        // Without movement on this axis there is nothing to divide by: the start is strictly
        // between the edges for the whole segment or the box is missed.
        if(deltas[axis] == 0.0) {
            if(!(mins[axis] < starts[axis] && starts[axis] < maxs[axis]))
                return false;
            continue;
        }
        double s1 = (mins[axis] - starts[axis]) / deltas[axis];
        double s2 = (maxs[axis] - starts[axis]) / deltas[axis];
        // A negative delta meets the max edge first, so the swap keeps s1 as the entry and s2 as
        // the exit.
        if(s1 > s2)
            std::swap(s1, s2);
        lo = std::max(lo, s1);
        hi = std::min(hi, s2);
    }
    // Strict, because a touched corner gives lo == hi. Moving from 0 to 10 past edges 2 and 4 on
    // one axis leaves 0.2 to 0.4.
    return lo < hi;
}

bool arenaSegmentClear(double x0, double y0, double x1, double y1, const ArenaWallGrid& grid)
{
    // NaN would slip through the border tests below, since every comparison with it is false.
    if(!isFiniteValue(x0) || !isFiniteValue(y0) || !isFiniteValue(x1) || !isFiniteValue(y1) || !grid.hasCells())
        return false;
    // The centre must keep half an actor from the border: origin 1605 gives 1605 * 8192 + 1536 =
    // 13149696. Testing both end points is enough, because the area is a rectangle.
    const double minX = double(grid.originX) * kArenaTileUnits + kArenaActorHalfSize;
    const double maxX = (double(grid.originX) + grid.width) * kArenaTileUnits - kArenaActorHalfSize;
    const double minY = double(grid.originY) * kArenaTileUnits + kArenaActorHalfSize;
    const double maxY = (double(grid.originY) + grid.height) * kArenaTileUnits - kArenaActorHalfSize;
    for(double x : {x0, x1})
        if(x < minX || x > maxX)
            return false;
    for(double y : {y0, y1})
        if(y < minY || y > maxY)
            return false;

    // Only cells whose grown box can reach the segment's bounding box are tested; the others
    // cannot clip it, so the result equals that of testing every wall cell in order.
    const double grow = kArenaActorHalfSize;
    // The clamps here and in lastCell keep the index into cells valid for segments along the
    // border.
    auto firstCell = [&](double lowest, int32_t origin) {
        return std::max<int64_t>(0, int64_t(std::floor((lowest - grow) / kArenaTileUnits)) - origin - 1);
    };
    auto lastCell = [&](double highest, int32_t origin, int32_t count) {
        return std::min<int64_t>(count - 1, int64_t(std::floor((highest + grow) / kArenaTileUnits)) - origin + 1);
    };
    const int64_t rowFirst = firstCell(std::min(y0, y1), grid.originY);
    const int64_t rowLast = lastCell(std::max(y0, y1), grid.originY, grid.height);
    const int64_t colFirst = firstCell(std::min(x0, x1), grid.originX);
    const int64_t colLast = lastCell(std::max(x0, x1), grid.originX, grid.width);
    for(int64_t row = rowFirst; row <= rowLast; ++row) {
        for(int64_t column = colFirst; column <= colLast; ++column) {
            if(grid.cells[row * grid.width + column] == 0)
                continue;
            const double boxX = double(grid.originX + column) * kArenaTileUnits - grow;
            const double boxY = double(grid.originY + row) * kArenaTileUnits - grow;
            const double size = kArenaTileUnits + 2 * grow;
            if(arenaClipSegment(x0, y0, x1 - x0, y1 - y0, boxX, boxY, boxX + size, boxY + size))
                return false;
        }
    }
    return true;
}

bool arenaLineClear(double x0, double y0, double x1, double y1)
{
    return arenaSegmentClear(x0, y0, x1, y1, arenaDefaultWallGrid());
}
