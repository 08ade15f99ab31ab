/*
 * Tests the minimap's tile store and its geometry: block lookup, conversion between screen points
 * and map positions, painting from pictures, and the Lua functions over them. The geometry tests
 * call static functions with a screen rectangle, a centre and a scale in pixels per tile, and need
 * no map data. The others fill the shared g_minimap from a block or a PNG and read tiles back,
 * calling clean() where leftovers would change the result.
 */
#include "minimaptest.h"

#include <client/map/minimapluafunctions.h>
#include <client/map/positionluacasts.h>
#include <framework/graphics/image.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>

#include <cmath>
#include <limits>

namespace {

// Around kCenter at scale 1 this shows x 937 to 1064 and y 1953 to 2048.
const Rect kScreen(0, 0, 128, 96);
const Position kCenter(1000, 2000, 7);

// A picture of the given RGBA pixels, one row, saved as PNG in the write directory.
void savePicture(const std::string& name, const std::vector<Color>& row, int rows = 1)
{
    const int width = static_cast<int>(row.size());
    ImagePtr image(new Image(Size(width, rows)));
    for(int y = 0; y < rows; ++y) {
        for(int x = 0; x < width; ++x) {
            uint8* pixel = image->getPixelData() + (y * width + x) * 4;
            pixel[0] = row[x].r();
            pixel[1] = row[x].g();
            pixel[2] = row[x].b();
            pixel[3] = row[x].a();
        }
    }
    image->savePNG(name);
}

} // namespace

TEST_F(MinimapTest, TilesDefaultOffTheFloorsAndWhereNoBlockExists)
{
    loadBlock(0, 0, 15, tools::QzmmTiles(1, 7, 20));
    EXPECT_EQ(tileAt(5, 5, 15), (MinimapTile{1, 7, 20}));
    // In turn: a floor past the last, a floor without a block, the next block to the right, since
    // blocks are 64 tiles wide, and a negative floor.
    for(const Position& pos : {Position(5, 5, 16), Position(5, 5, 14), Position(64, 5, 15), Position(5, 5, -1)}) {
        EXPECT_EQ(g_minimap.getTile(pos), MinimapTile{}) << pos;
    }
    EXPECT_EQ(MinimapTile{}, (MinimapTile{0, 255, 10}));
    g_minimap.clean();
    EXPECT_EQ(tileAt(5, 5, 15), MinimapTile{});
    EXPECT_EQ(g_minimap.findBlock(Position(5, 5, 15)), nullptr);
}

TEST_F(MinimapTest, MapRectIsCentredWithTheWidthTruncatedAndTheHeightRoundedUp)
{
    struct Case
    {
        Rect screen;
        float scale;
        Rect expected;
    };
    // 101 / 2 is 50.5, giving width 50 and height 51. The rectangle begins (side - 1) / 2 before
    // the centre in whole numbers: 49 / 2 = 24 and 50 / 2 = 25. One pixel at scale 4 leaves width
    // 0 but height 1.
    const Case cases[] = {
        {Rect(0, 0, 128, 96), 1.0f, Rect(1000 - 63, 2000 - 47, 128, 96)},
        {Rect(10, 10, 101, 101), 2.0f, Rect(1000 - 24, 2000 - 25, 50, 51)},
        {Rect(0, 0, 100, 100), 0.5f, Rect(1000 - 99, 2000 - 99, 200, 200)},
        {Rect(0, 0, 1, 1), 4.0f, Rect(1000, 2000, 0, 1)},
    };
    for(const Case& c : cases)
        EXPECT_EQ(Minimap::calcMapRect(c.screen, kCenter, c.scale), c.expected) << c.scale;
}

// In the wrapping check at the end, x is 10 - 63 = -53, which becomes 65483.
TEST_F(MinimapTest, PointsAndPositionsConvertBothWays)
{
    for(const Position& pos : {kCenter, Position(937, 1953, 7), Position(1064, 2048, 7), Position(990, 2010, 7)}) {
        const Point point = Minimap::getTilePoint(pos, kScreen, kCenter, 1.0f);
        EXPECT_EQ(point, Point(pos.x - 937, pos.y - 1953));
        EXPECT_EQ(Minimap::getTilePosition(point, kScreen, kCenter, 1.0f), pos);
    }
    // At scale 2 a tile covers 2 x 2 pixels and the point sits one pixel into it.
    EXPECT_EQ(Minimap::getTilePoint(kCenter, kScreen, kCenter, 2.0f), Point(63, 47));
    // The map rectangle starts at x 969 here, so the centre is 31 tiles in: 31 * 2 + 1 = 63 for
    // its point, while pixel 62 falls on the same tile.
    EXPECT_EQ(Minimap::getTilePosition(Point(62, 46), kScreen, kCenter, 2.0f), kCenter);
    // Off the centre's floor, or over an invalid screen rectangle.
    EXPECT_EQ(Minimap::getTilePoint(Position(1000, 2000, 6), kScreen, kCenter, 1.0f), Point(-1, -1));
    EXPECT_EQ(Minimap::getTilePoint(kCenter, Rect(0, 0, 0, 5), kCenter, 1.0f), Point(-1, -1));
    EXPECT_EQ(Minimap::getTilePosition(Point(1, 1), Rect(0, 0, 0, 5), kCenter, 1.0f), Position());
    // Positions wrap into 0..65535.
    EXPECT_EQ(Minimap::getTilePosition(Point(0, 0), kScreen, Position(10, 65530, 3), 1.0f),
              Position(65536 - 53, 65530 - 47, 3));
}

TEST_F(MinimapTest, TileRectsAreScaledSquaresAroundTheTilePoint)
{
    // The square's side is 32 pixels times the scale, and it starts (side - 1) / 2 before the tile
    // point: 64 and 31 at scale 2, 16 and 7 at 0.5.
    const Point at2 = Minimap::getTilePoint(kCenter, kScreen, kCenter, 2.0f);
    EXPECT_EQ(Minimap::getTileRect(kCenter, kScreen, kCenter, 2.0f), Rect(at2.x - 31, at2.y - 31, 64, 64));
    const Point atHalf = Minimap::getTilePoint(kCenter, kScreen, kCenter, 0.5f);
    EXPECT_EQ(Minimap::getTileRect(kCenter, kScreen, kCenter, 0.5f), Rect(atHalf.x - 7, atHalf.y - 7, 16, 16));
    const Rect empty = Minimap::getTileRect(Position(1000, 2000, 8), kScreen, kCenter, 2.0f);
    EXPECT_EQ(empty.left(), 0);
    EXPECT_EQ(empty.top(), 0);
    EXPECT_EQ(empty.right(), -1);
    EXPECT_EQ(empty.bottom(), -1);
}

TEST_F(MinimapTest, ExtremeScalesAreClampedNotUndefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a NaN, an infinity or a float beyond the int range to int is undefined in C++, so
    // the scale must be limited first. The other results are streamed into the message to keep
    // them in use.
    for(const float scale : {1e-30f, 1e30f, 0.0f, -1.0f, inf, std::nanf("")}) {
        const Rect mapRect = Minimap::calcMapRect(kScreen, kCenter, scale);
        const Point point = Minimap::getTilePoint(kCenter, kScreen, kCenter, scale);
        const Rect tileRect = Minimap::getTileRect(kCenter, kScreen, kCenter, scale);
        const Position pos = Minimap::getTilePosition(Point(5, 5), kScreen, kCenter, scale);
        EXPECT_LE(pos.x, 65535) << scale << mapRect.left() << point.x << tileRect.left();
        EXPECT_EQ(pos.z, kCenter.z);
    }
}

TEST_F(MinimapTest, PicturesPaintUnseenTiles)
{
    const Color red(255, 0, 0);
    const Color water(0x33, 0x00, 0xcc);
    const Color clear(255, 255, 255, 0);
    const Color grey(102, 153, 204);
    savePicture("area.png", {red, water, clear, grey, red});
    // A seen tile stays: (101, 50) is in a loaded block.
    tools::QzmmTiles seen;
    // Local x 39 in the block that starts at 64 is map x 103, where the picture's fourth pixel
    // would otherwise be painted.
    seen.set(100 + 3 - 64, 50, 1, 9, 33);
    loadBlock(64, 0, 7, seen);

    // A colour is r * 36 + g * 6 + b with channel steps of 51, so red is 5 * 36 = 180. Painting
    // leaves the tile's other two numbers at their defaults.
    ASSERT_TRUE(g_minimap.loadImage("area.png", Position(100, 50, 7), 1.0f));
    EXPECT_EQ(tileAt(100, 50, 7), (MinimapTile{0, 180, 10}));
    EXPECT_EQ(tileAt(101, 50, 7), MinimapTile{}) << "water is not painted";
    EXPECT_EQ(tileAt(102, 50, 7), MinimapTile{}) << "transparent pixels are not painted";
    EXPECT_EQ(tileAt(103, 50, 7), (MinimapTile{1, 9, 33}));
    EXPECT_EQ(tileAt(104, 50, 7), (MinimapTile{0, 180, 10}));
    EXPECT_TRUE(g_minimap.findBlock(Position(100, 50, 7))->needsUpdate());

    // The factor scales the channels; one of at most 0.01, or not finite, counts as 1.
    struct Case
    {
        float factor;
        uint8 color;
    };
    // At 0.5 the channels 102, 153 and 204 become 51, 76 and 102, or steps 1, 1 and 2. At 2 they
    // wrap at 256 to 204, 50 and 152, or steps 4, 0 and 2, rounded down.
    for(const Case c :
        {Case{0.5f, 1 * 36 + 1 * 6 + 2}, Case{0.01f, 2 * 36 + 3 * 6 + 4}, Case{-3.0f, 2 * 36 + 3 * 6 + 4},
         Case{std::nanf(""), 2 * 36 + 3 * 6 + 4}, Case{2.0f, 4 * 36 + 0 * 6 + 2}}) {
        // Without this the seen tile at 103 would keep its colour 9 whatever the factor.
        g_minimap.clean();
        ASSERT_TRUE(g_minimap.loadImage("area.png", Position(100, 50, 7), c.factor));
        EXPECT_EQ(tileAt(103, 50, 7).color, c.color) << c.factor;
    }
}

TEST_F(MinimapTest, PicturesWrapAroundTheMapAndNeedAFloor)
{
    savePicture("two.png", {Color(255, 255, 255), Color(0, 0, 51)});
    // The second pixel falls on x 65536, which wraps to 0 in a block at the other side of the map.
    ASSERT_TRUE(g_minimap.loadImage("two.png", Position(65535, 65535, 0), 1.0f));
    EXPECT_EQ(tileAt(65535, 65535, 0).color, 215);
    EXPECT_EQ(tileAt(0, 65535, 0).color, 1);
    test::StdoutCapture capture;
    EXPECT_FALSE(g_minimap.loadImage("two.png", Position(0, 0, 16), 1.0f));
    EXPECT_FALSE(g_minimap.loadImage("missing.png", Position(0, 0, 7), 1.0f));
    // A refused picture must not leave an empty block behind.
    EXPECT_EQ(g_minimap.findBlock(Position(0, 0, 7)), nullptr);
}

TEST_F(MinimapTest, LuaSeesTheFiveFunctions)
{
    g_lua.init();
    registerMinimapLuaFunctions();
    savePicture("one.png", {Color(255, 0, 0)});
    test::StdoutCapture capture;
    EXPECT_EQ(test::evalLua("g_minimap.loadImage('one.png', {x = 7, y = 8, z = 9}, 1.0)"), "true");
    EXPECT_EQ(tileAt(7, 8, 9).color, 180);
    // Counting with select('#') tells a call that returns nothing from one that returns nil.
    EXPECT_EQ(test::evalLua("select('#', g_minimap.saveImage('x.png', {x = 0, y = 0, width = 5, height = 5}))"), "0");
    EXPECT_FALSE(g_resources.fileExists("x.png"));
    EXPECT_EQ(test::evalLua("g_minimap.loadQzmm('missing.qzmm')"), "false");
    test::runLua("g_minimap.saveQzmm('saved.qzmm')");
    EXPECT_TRUE(g_resources.fileExists("saved.qzmm"));
    test::runLua("g_minimap.clean()");
    EXPECT_EQ(tileAt(7, 8, 9), MinimapTile{});
    g_lua.closeLuaState();
}
