/*
 * Builds the whole village once, as a stack of item ids per tile on three floors, and then only
 * hands out read-only views of it. The constructor works in layers, and their order counts: later
 * steps read the grounds that earlier ones laid, and each item is pushed on top of what is there.
 * The layout comes from constants and a position hash, so another run builds the same village.
 */
#include <tools/sample/village.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace sampleworld {

namespace {

// The door must lie on the north or south wall: layGrounds takes a door on y1 as facing south and
// any other as facing north.
struct House
{
    int x0, y0, x1, y1; // walls included
    Position door;
    bool cellar;
};
constexpr House kHouses[] = {
    {250, 250, 257, 256, {253, 256, 7}, false},
    {285, 249, 294, 256, {289, 256, 7}, false},
    {249, 283, 257, 290, {253, 283, 7}, true},
};
// The two main roads cross at the start; each is two tiles wide.
constexpr int kRoad = kCenter;
// The field, with wheat on every other row.
constexpr int kFieldX0 = 260, kFieldY0 = 288, kFieldX1 = 269, kFieldY1 = 298;
// The pond's ellipse.
constexpr double kPondX = 291, kPondY = 291, kPondRx = 6.5, kPondRy = 5.5;

// The last one stands in the cellar, on floor 8.
constexpr Position kTorches[] = {{254, 257, 7}, {290, 257, 7}, {254, 282, 7},
                                 {270, 270, 7}, {275, 275, 7}, {256, 285, 8}};
constexpr Position kSign{275, 270, 7};

bool inside(int x, int y)
{
    return x >= kOrigin && x < kOrigin + kSide && y >= kOrigin && y < kOrigin + kSide;
}

double pondDistance(double x, double y)
{
    // Scaled by the radii, so the result is 1 on the ellipse itself: x 297.5, y 291 gives 6.5 /
    // 6.5 = 1.
    const double dx = (x - kPondX) / kPondRx, dy = (y - kPondY) / kPondRy;
    return std::sqrt(dx * dx + dy * dy);
}

// A fixed pseudo-random number from 0 to 99 per position and purpose.
int roll(int x, int y, int salt)
{
    // Unsigned arithmetic wraps on overflow by definition, so the large products are well defined
    // and the result is repeatable.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 100);
}

int floorIndex(int z)
{
    // Floors 6, 7 and 8 become 0, 1 and 2.
    return z - kRoofFloor;
}

} // namespace

const Village& Village::instance()
{
    // Built on the first call and never changed afterwards, so references from stack stay valid
    // while the program runs.
    static const Village village;
    return village;
}

Village::Village()
{
    // Tiles start as empty stacks. On the roof and cellar floors only the houses fill them, and an
    // empty stack means there is no tile.
    for(auto& floor : m_tiles)
        floor.resize(static_cast<size_t>(kSide) * kSide);
    // Grounds come before the houses, which replace the surface ground under them; paths may
    // therefore run right up to a wall.
    layGrounds();
    for(const House& house : kHouses) {
        layHouse(house.x0, house.y0, house.x1, house.y1, house.door, kSurfaceFloor);
        for(int y = house.y0; y <= house.y1; ++y)
            for(int x = house.x0; x <= house.x1; ++x)
                at(x, y, kRoofFloor) = {kRoofId};
        if(!house.cellar)
            continue;
        // The stone must be down before layHouse, which lays a floor only on the surface and
        // elsewhere just pushes walls onto the ground it finds.
        for(int y = house.y0; y <= house.y1; ++y)
            for(int x = house.x0; x <= house.x1; ++x)
                at(x, y, kCellarFloor) = {kStoneFloorId};
        // No tile has the door position -1, -1, so the cellar's walls have no gap.
        layHouse(house.x0, house.y0, house.x1, house.y1, {-1, -1, kCellarFloor}, kCellarFloor);
    }
    // Borders need the final grounds, houses included, and nature is pushed after them so that
    // plants lie above.
    layBorders();
    layNature();
    layThings();
}

const std::vector<uint16_t>& Village::stack(const Position& position) const
{
    // A shared empty stack lets the method return a reference for positions outside the village
    // too.
    static const std::vector<uint16_t> none;
    if(!inside(position.x, position.y) || position.z < kRoofFloor || position.z > kCellarFloor)
        return none;
    // Tiles are stored row by row: x 241, y 242 is entry 2 * 64 + 1 = 129.
    return m_tiles[floorIndex(position.z)][static_cast<size_t>(position.y - kOrigin) * kSide + position.x - kOrigin];
}

std::vector<uint16_t>& Village::at(int x, int y, int z)
{
    // Nothing checks the range here, unlike in stack, so callers must pass a position inside the
    // village on floors 6 to 8.
    return m_tiles[floorIndex(z)][static_cast<size_t>(y - kOrigin) * kSide + x - kOrigin];
}

void Village::layGrounds()
{
    for(int y = kOrigin; y < kOrigin + kSide; ++y) {
        for(int x = kOrigin; x < kOrigin + kSide; ++x) {
            uint16_t ground = kGrassId;
            const double pond = pondDistance(x, y);
            if(pond <= 1.0)
                ground = kWaterId;
            else if(pond <= 1.2)
                ground = kSandId;
            else if(x >= kFieldX0 && x <= kFieldX1 && y >= kFieldY0 && y <= kFieldY1)
                ground = kSoilId;
            // A test of its own after the others, so a road wins over any ground chosen above.
            if(x == kRoad || x == kRoad + 1 || y == kRoad || y == kRoad + 1)
                ground = kDirtId;
            at(x, y, kSurfaceFloor) = {ground};
        }
    }
    // A path from each door to the east-west road.
    for(const House& house : kHouses) {
        // The first house has its door on y1 = 256, so its path runs from 257 to 271, just short
        // of the road at 272. The third has its door on the north wall at 283, and its path runs
        // from 274, just past the road, to 282.
        const bool south = house.door.y == house.y1;
        const int from = south ? house.y1 + 1 : kRoad + 2;
        const int to = south ? kRoad - 1 : house.y0 - 1;
        for(int y = from; y <= to; ++y)
            groundAt(house.door.x, y) = kDirtId;
    }
}

void Village::layHouse(int x0, int y0, int x1, int y1, const Position& door, int floor)
{
    for(int y = y0; y <= y1; ++y) {
        for(int x = x0; x <= x1; ++x) {
            std::vector<uint16_t>& tile = at(x, y, floor);
            // Replaces the grass on the surface; in the cellar the stone laid by the constructor
            // stays.
            if(floor == kSurfaceFloor)
                tile = {kWoodFloorId};
            const bool edgeX = x == x0 || x == x1, edgeY = y == y0 || y == y1;
            // Tested before the walls, since the door lies in the wall line and would otherwise
            // get a wall piece as well.
            if(x == door.x && y == door.y)
                tile.push_back(kDoorId);
            else if(edgeX && edgeY)
                tile.push_back(kWallCornerId);
            else if(edgeY)
                tile.push_back(kWallHorizontalId);
            else if(edgeX)
                tile.push_back(kWallVerticalId);
        }
    }
}

void Village::layBorders()
{
    // North, east, south and west neighbours, and the border each side gets.
    struct Side
    {
        int dx, dy;
        uint16_t grassEdge, shore;
    };
    constexpr std::array<Side, 4> sides = {{{0, -1, kGrassEdgeNorthId, kShoreNorthId},
                                            {1, 0, kGrassEdgeEastId, kShoreEastId},
                                            {0, 1, kGrassEdgeSouthId, kShoreSouthId},
                                            {-1, 0, kGrassEdgeWestId, kShoreWestId}}};
    std::vector<std::vector<uint16_t>> grounds(m_tiles[floorIndex(kSurfaceFloor)]);
    for(int y = kOrigin; y < kOrigin + kSide; ++y) {
        for(int x = kOrigin; x < kOrigin + kSide; ++x) {
            const uint16_t ground = groundAt(x, y);
            if(ground != kDirtId && ground != kSandId && ground != kWaterId)
                continue;
            // Sides are judged one by one, so a dirt tile with grass to the north and east gets
            // both edges.
            for(const Side& side : sides) {
                if(!inside(x + side.dx, y + side.dy))
                    continue;
                const uint16_t other =
                    grounds[static_cast<size_t>(y + side.dy - kOrigin) * kSide + x + side.dx - kOrigin].front();
                // Dirt and sand take an edge only from grass, water from any other ground. House
                // floors and dirt meeting sand get no border.
                if(ground != kWaterId && other == kGrassId)
                    at(x, y, kSurfaceFloor).push_back(side.grassEdge);
                else if(ground == kWaterId && other != kWaterId)
                    at(x, y, kSurfaceFloor).push_back(side.shore);
            }
        }
    }
}

// Tells layNature where nothing may grow: near roads, houses, field and pond, and in the monster's
// area. It looks at the 5 x 5 tiles around the position and skips those beyond the village.
bool Village::keptClear(int x, int y) const
{
    for(int dy = -2; dy <= 2; ++dy) {
        for(int dx = -2; dx <= 2; ++dx) {
            if(!inside(x + dx, y + dy))
                continue;
            // Reads m_tiles directly because at is not const. In the test below, dirt is let pass
            // only in the four corners of the square, where dx and dy are both 2 off; other
            // grounds count anywhere in it.
            const uint16_t ground =
                m_tiles[floorIndex(kSurfaceFloor)][static_cast<size_t>(y + dy - kOrigin) * kSide + x + dx - kOrigin]
                    .front();
            // Trees one tile off a road or wall would hide it.
            if(ground != kGrassId && (std::abs(dx) <= 1 || std::abs(dy) <= 1 || ground != kDirtId))
                return true;
        }
    }
    // Bounds are inclusive; this keeps the monster's whole rectangle free, flowers included.
    return x >= kMonsterAreaMin.x && x <= kMonsterAreaMax.x && y >= kMonsterAreaMin.y && y <= kMonsterAreaMax.y;
}

void Village::layNature()
{
    for(int y = kOrigin; y < kOrigin + kSide; ++y) {
        for(int x = kOrigin; x < kOrigin + kSide; ++x) {
            if(groundAt(x, y) != kGrassId) {
                // Wheat takes the odd rows, 289 to 297, and x 261 to 268, which leaves the field's
                // outer columns bare.
                if(groundAt(x, y) == kSoilId && (y - kFieldY0) % 2 == 1 && x > kFieldX0 && x < kFieldX1)
                    at(x, y, kSurfaceFloor).push_back(kWheatId);
                continue;
            }
            if(keptClear(x, y))
                continue;
            // Tiles to the nearest side of the village, 0 for the outermost.
            const int edge = std::min({x - kOrigin, y - kOrigin, kOrigin + kSide - 1 - x, kOrigin + kSide - 1 - y});
            const int r = roll(x, y, 1);
            uint16_t thing = 0;
            // The outer three tiles form a dense belt: rolls 0 to 54 give a tree, 55 to 74 a bush,
            // the rest nothing. Further in, the limits are cumulative: 0 to 3 tree, 4 to 7 bush, 8
            // rock, 9 to 13 flowers.
            if(edge < 3)
                thing = r < 55 ? kTreeId : r < 75 ? kBushId : 0;
            else if(r < 4)
                thing = kTreeId;
            else if(r < 8)
                thing = kBushId;
            else if(r < 9)
                thing = kRockId;
            else if(r < 14)
                thing = kFlowersId;
            // 0 means the tile stays bare.
            if(thing)
                at(x, y, kSurfaceFloor).push_back(thing);
        }
    }
}

void Village::layThings()
{
    // Runs last, so these items end on top of their stacks. The surface spots lie in a house or
    // close enough to a road or wall for keptClear to have kept plants off; a new spot in open
    // grass could land on a tree.
    at(kStairsDown.at.x, kStairsDown.at.y, kStairsDown.at.z).push_back(kStairsDownId);
    at(kStairsUp.at.x, kStairsUp.at.y, kStairsUp.at.z).push_back(kStairsUpId);
    for(const Position& torch : kTorches)
        at(torch.x, torch.y, torch.z).push_back(kTorchId);
    at(kSign.x, kSign.y, kSign.z).push_back(kSignId);
}

} // namespace sampleworld
