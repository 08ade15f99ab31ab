/*
 * Pins the arena's constant content tables to known values. Map records are walked once in order,
 * with le16 decoding their fields and sha256Hex hashing the whole block for comparison with the
 * digest stored beside it. The first wall grid is compared with the default one, and requirement
 * rows are checked first by index and then as pixel shapes. The tests only read the tables and
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <client/arena/arenacontent.h>
#include <client/arena/arenawallgrid.h>

namespace {

// Low byte first, whatever the host's byte order: the bytes 3D 06 give 0x063D, which is 1597.
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string sha256Hex(const uint8_t* data, size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for(unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace

// Every map covers its rectangle with one ground per tile and gapless stacks, sorted by y, x
// and stack position, and its digest is the SHA-256 of its records.
TEST(ArenaContent, MapsCoverTheirRectanglesInOrder)
{
    struct Expected
    {
        const char* id;
        uint32_t records, grounds;
        int minX, maxX, minY, maxY;
        uint32_t walls;
    };
    const Expected expected[] = {{"obsidian_crucible", 2535, 2021, 1597, 1643, 1597, 1639, 180},
                                 {"stormvault_ruins", 4017, 2295, 1657, 1707, 1595, 1639, 458},
                                 {"sunscar_colosseum", 4220, 2601, 1718, 1768, 1593, 1643, 316}};
    // expected is indexed by the map's position, so each map needs its row there, in the order of
    // kArenaContentMaps.
    for(size_t m = 0; m < kArenaContentMapCount; ++m) {
        const ArenaContentMap& map = kArenaContentMaps[m];
        const Expected& e = expected[m];
        SCOPED_TRACE(map.identifier);
        EXPECT_STREQ(map.identifier, e.id);
        EXPECT_EQ(map.recordCount, e.records);
        EXPECT_EQ(map.groundCount, e.grounds);
        EXPECT_EQ(sha256Hex(map.records, map.recordCount * kArenaContentRecordSize), map.digest);
        std::set<std::pair<int, int>> grounds;
        // Below any real record, so the first one passes the strict comparison too.
        std::tuple<int, int, int> previous{-1, -1, -1};
        int expectedStack = 0;
        for(uint32_t i = 0; i < map.recordCount; ++i) {
            const uint8_t* r = map.records + i * kArenaContentRecordSize;
            const int x = le16(r), y = le16(r + 2), stack = r[11];
            ASSERT_TRUE(x >= e.minX && x <= e.maxX && y >= e.minY && y <= e.maxY) << i;
            ASSERT_EQ(r[4], 7);
            ASSERT_EQ(r[10], 1);
            ASSERT_NE(le16(r + 8), 0);
            // y leads the tuple, so tiles run along x within a row; strict less-than also refuses
            // a repeated tile and stack pair.
            ASSERT_LT(previous, std::make_tuple(y, x, stack)) << i;
            // Stack 0 opens a new tile and restarts the count: 0, 1, 2, 0 passes, while 0, 2 fails
            // because 1 was due.
            if(stack == 0) {
                grounds.insert({x, y});
                expectedStack = 0;
            }
            ASSERT_EQ(stack, expectedStack++) << i;
            previous = {y, x, stack};
        }
        // Positions were already held inside the rectangle, so a full count means no tile lacks a
        // ground: 47 * 43 = 2021 for the first map.
        EXPECT_EQ(grounds.size(), static_cast<size_t>((e.maxX - e.minX + 1) * (e.maxY - e.minY + 1)));
        uint32_t walls = 0;
        for(int i = 0; i < map.gridWidth * map.gridHeight; ++i)
            walls += map.gridCells[i] != 0;
        EXPECT_EQ(walls, e.walls);
        EXPECT_EQ(map.wallCells, e.walls);
    }
    const uint8_t* first = kArenaContentMaps[0].records;
    EXPECT_EQ(le16(first), 1597);
    EXPECT_EQ(le16(first + 2), 1597);
    EXPECT_EQ(le16(first + 8), 4560);
    EXPECT_EQ(first[11], 0);
}

TEST(ArenaContent, TheFirstGridIsTheDefaultGridAndItsCentreTheFixedFloats)
{
    const ArenaContentMap& map = kArenaContentMaps[0];
    const ArenaWallGrid& grid = arenaDefaultWallGrid();
    // The sizes must agree before the cells are compared, since std::equal reads as many cells
    // from grid as map has.
    ASSERT_EQ(map.gridOriginX, grid.originX);
    ASSERT_EQ(map.gridOriginY, grid.originY);
    ASSERT_EQ(map.gridWidth, grid.width);
    ASSERT_EQ(map.gridHeight, grid.height);
    EXPECT_TRUE(std::equal(map.gridCells, map.gridCells + map.gridWidth * map.gridHeight, grid.cells));
    // With 32 map units to a tile this is the middle of tile 1620, halfway between 1597 and 1643.
    EXPECT_EQ(map.centreX, 51856.0f);
    EXPECT_EQ(map.centreY, 51792.0f);
}

TEST(ArenaContent, RequirementRowsFollowTheirTables)
{
    for(size_t i = 0; i < kArenaFirstRequirementRows; ++i) {
        const ArenaContentRequirement& row = kArenaFirstRequirements[i];
        // Two things with twelve rows each, three phases of four patterns: row 17 is thing 130,
        // phase 1, pattern 1.
        if(i < 24) {
            EXPECT_EQ(row.category, 1u);
            EXPECT_EQ(row.thingId, i < 12 ? 128u : 130u);
            EXPECT_EQ(row.phase, (i % 12) / 4);
            EXPECT_EQ(row.pattern, i % 4);
        } else {
            EXPECT_EQ(row.category, 3u);
            EXPECT_EQ(row.thingId, 4u);
            EXPECT_EQ(row.pattern, i - 24);
            EXPECT_EQ(row.phase, 0u);
        }
        EXPECT_LE(row.pixelCount, 620u);
    }
    // The missile's last pattern is drawn as nothing.
    EXPECT_EQ(kArenaFirstRequirements[32].pixelCount, 0u);
    for(size_t i = 0; i < kArenaSecondRequirementRows; ++i) {
        const ArenaContentRequirement& row = kArenaSecondRequirements[i];
        EXPECT_EQ(row.thingId, 250u);
        EXPECT_EQ(row.phase, i / 4);
        EXPECT_EQ(row.pattern, i % 4);
        EXPECT_GT(row.pixelCount, 0u);
    }
}

// Each frame of the fighters' look is one figure whose pieces meet across all four of its
// sprites (x and y below -24 fall on the sprites left of and above the one on the tile), and
// the figure facing east is the mirror image of the one facing west.
TEST(ArenaContent, TheFightersFramesAreEachOneWholeFigure)
{
    using Point = std::pair<int, int>;
    // Each pixel packs x in the low half and y in the high half; the casts to int16_t bring back
    // the sign, so 0xFFE7 reads as -25.
    const auto pointsOf = [](const ArenaContentRequirement& row) {
        std::set<Point> points;
        for(uint32_t i = 0; i < row.pixelCount; ++i)
            points.insert({static_cast<int16_t>(row.pixels[i] & 0xffff), static_cast<int16_t>(row.pixels[i] >> 16)});
        return points;
    };
    for(size_t i = 0; i < kArenaSecondRequirementRows; ++i) {
        SCOPED_TRACE(i);
        const std::set<Point> points = pointsOf(kArenaSecondRequirements[i]);
        ASSERT_FALSE(points.empty());
        // Flood fill through the four side neighbours. insert reports a pixel only on its first
        // visit, so the loop ends, and a piece joined only at a corner stays unreached.
        std::set<Point> reached{*points.begin()};
        std::vector<Point> open{*points.begin()};
        while(!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            for(const Point& next : {Point{x - 1, y}, Point{x + 1, y}, Point{x, y - 1}, Point{x, y + 1}})
                if(points.count(next) && reached.insert(next).second)
                    open.push_back(next);
        }
        EXPECT_EQ(reached.size(), points.size());
        std::set<std::pair<bool, bool>> sprites;
        for(const auto& [x, y] : points)
            sprites.insert({x < -24, y < -24});
        EXPECT_EQ(sprites.size(), 4u);
        if(i % 4 == 1) {
            // About the figure's axis, 43 / 2 to the left of the point the look is displaced from.
            std::set<Point> mirrored;
            for(const auto& [x, y] : points)
                mirrored.insert({-43 - x, y});
            // A symmetrical figure would equal its own mirror image, and the next check could then
            // not tell the two facings apart.
            EXPECT_NE(mirrored, points);
            EXPECT_EQ(mirrored, pointsOf(kArenaSecondRequirements[i + 2]));
        }
    }
}
