/*
 * Moves a body across a tile grid in whole world units, one tick at a time. What is left of a unit
 * after a tick stays in the body's fractions and joins the next tick, so the same body has to be
 * passed from call to call. Each step is tried with placeable, which asks the grid about the tiles
 * the body's box would touch. Grids come from text rows, and whatever lies outside them counts as
 * wall.
 */
#include "twinmotion.h"

namespace arenatwin {

namespace {

constexpr long long kTile = 8192;
constexpr long long kHalf = 1536;
// A straight step has factor 32768, so dividing by this leaves speed / 1000: one tick is a
// millisecond when speed is in units per second.
constexpr long long kScale = 32768LL * 1000;

const char* const kDefaultRows[27] = {
    "###############################", "###.....#.............#.....###", "##...........................##",
    "#.............................#", "#.............................#", "#........###.......###........#",
    "##...........................##", "#...##........###........##...#", "#...#.....................#...#",
    "#.............................#", "#...........##...##...........#", "#...........#.....#...........#",
    "#.....#.................#.....#", "#.....#.................#.....#", "#.....#.................#.....#",
    "#...........#.....#...........#", "#...........##...##...........#", "#.............................#",
    "#...#.....................#...#", "#...##........###........##...#", "##...........................##",
    "#........###.......###........#", "#.............................#", "#.............................#",
    "##...........................##", "###.....#.............#.....###", "###############################",
};

bool placeable(long long x, long long y, const Grid& grid)
{
    // The lower bound also keeps x - kHalf from going negative below, where integer division would
    // round towards zero and give the wrong tile.
    const long long lo = kHalf;
    const long long hi = 536861183;
    if(x < lo || x > hi || y < lo || y > hi)
        return false;
    // The box runs from x - kHalf to x + kHalf - 1. At x = 6656 it ends at 8191, still in tile 0;
    // at 6657 it touches tile 1.
    for(long long ty = (y - kHalf) / kTile; ty <= (y + kHalf - 1) / kTile; ++ty)
        for(long long tx = (x - kHalf) / kTile; tx <= (x + kHalf - 1) / kTile; ++tx)
            if(grid.wall(tx, ty))
                return false;
    return true;
}

} // namespace

bool Grid::wall(long long tileX, long long tileY) const
{
    const long long col = tileX - originX;
    const long long row = tileY - originY;
    if(walls.empty() || col < 0 || row < 0 || col >= width || row >= height)
        return true;
    return walls[size_t(row * width + col)] != 0;
}

Grid gridFromRows(int originX, int originY, const std::vector<std::string>& rows)
{
    Grid g;
    g.originX = originX;
    g.originY = originY;
    g.height = int(rows.size());
    // The first row sets the width, and wall() indexes by it, so all rows must have that length.
    g.width = rows.empty() ? 0 : int(rows[0].size());
    for(const std::string& row : rows)
        for(char c : row)
            g.walls.push_back(c == '#' ? 1 : 0);
    return g;
}

Grid defaultGrid()
{
    // The 27 rows of 31 characters cover tiles 1605 to 1635 in x and 1605 to 1631 in y.
    return gridFromRows(1605, 1605, std::vector<std::string>(kDefaultRows, kDefaultRows + 27));
}

void integrate(Body& body, uint8_t keys, int32_t speed, int ticks, const Grid& grid)
{
    const bool n = keys & 1, e = keys & 2, s = keys & 4, w = keys & 8;
    // Opposite keys cancel out, and the axis then counts as released.
    const int h = (e && !w) ? 1 : (w && !e) ? -1 : 0;
    const int v = (s && !n) ? 1 : (n && !s) ? -1 : 0;
    // 23170 / 32768 is about 0.7071, so a diagonal covers the same distance per tick as a straight
    // move.
    const long long factor = (h && v) ? 23170 : 32768;
    for(int t = 0; t < ticks; ++t) {
        if(h == 0) {
            body.fracX = 0;
        } else {
            // At speed 1500 going east, the first tick totals 49152000: one whole unit, with
            // 16384000 left over. The second totals 65536000, exactly two units with nothing left.
            const long long total = (long long)speed * h * factor + body.fracX;
            const long long whole = total / kScale;
            body.fracX = total - whole * kScale;
            if(whole != 0) {
                // A step is taken in full or refused in full. A blocked body stays where it was
                // and loses its remainder on that axis.
                if(placeable(body.x + whole, body.y, grid))
                    body.x = int32_t(body.x + whole);
                else
                    body.fracX = 0;
            }
        }
        if(v == 0) {
            body.fracY = 0;
        } else {
            const long long total = (long long)speed * v * factor + body.fracY;
            const long long whole = total / kScale;
            body.fracY = total - whole * kScale;
            if(whole != 0) {
                // This tests against the x just updated, so x goes first at a corner, and a body
                // blocked on one axis can still slide along the other.
                if(placeable(body.x, body.y + whole, grid))
                    body.y = int32_t(body.y + whole);
                else
                    body.fracY = 0;
            }
        }
    }
}

} // namespace arenatwin
