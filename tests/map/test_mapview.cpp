/*
 * Drives a MapView through its geometry, camera, floor choice, tile cache and coordinate
 * conversions, and reads the results back through its getters. The visible size and texture limit
 * settle the tile size and view mode, which in turn fix the draw area that the cache scans. Moving
 * the camera marks the cache as outdated until updateVisibleThingsCache runs, whereas the top and
 * bottom floors are worked out when asked for. The numbers follow from a visible area of 15 x 11
 * tiles, a draw area three tiles larger each way and tiles of 32 pixels.
 */
#include <gtest/gtest.h>

#include "mapfixture.h"

#include <set>

#include <client/map/mapview.h>
#include <framework/graphics/graphics.h>
#include <tests/support/stdoutcapture.h>

using namespace test;

namespace {

// A map view without a GL context: geometry, camera, floors and the tile cache.
class MapViewTest : public MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // The limit must be set before the view is created, because the constructor chooses its
        // geometry from it.
        g_graphics.setMaxTextureSize(4096);
        m_view = MapViewPtr(new MapView);
    }
    void TearDown() override
    {
        // Releases the view while the graphics settings and the map fixture it was used with are
        // still in place.
        m_view = nullptr;
        g_graphics.setMaxTextureSize(-1);
        MapTest::TearDown();
    }

    // Places a full ground tile, which can be seen itself and can also hide what lies below.
    void ground(const Position& pos) { g_map.addThing(Item::create(Ground), pos); }

    MapViewPtr m_view;
};

} // namespace

TEST_F(MapViewTest, ANewViewHasTheDefaultGeometry)
{
    EXPECT_EQ(m_view->getVisibleDimension(), Size(15, 11));
    // Three more tiles than visible on each axis: 15 + 3 = 18 and 11 + 3 = 14. At 32 pixels that
    // gives the 576 x 448 buffer below.
    EXPECT_EQ(m_view->getDrawDimension(), Size(18, 14));
    EXPECT_EQ(m_view->getVirtualCenterOffset(), Point(8, 6));
    EXPECT_EQ(m_view->getVisibleCenterOffset(), Point(8, 6));
    EXPECT_EQ(m_view->getOptimizedSize(), Size(576, 448));
    EXPECT_EQ(m_view->getTileSize(), 32);
    EXPECT_EQ(m_view->getFramebufferSize(), Size(576, 448));
    EXPECT_EQ(m_view->getViewMode(), MapView::NearView);
    EXPECT_TRUE(m_view->isMultifloor());
    EXPECT_FALSE(m_view->getCameraPosition().isValid());
    // With no valid camera the view falls back to floor 7.
    EXPECT_EQ(m_view->topVisibleFloor(), 7);
}

// The texture limit is not the only factor: 65 x 65 would need 68 * 32 = 2176 of 4096 pixels and
// still gets 16-pixel tiles. The far and huge modes also turn off multifloor drawing.
TEST_F(MapViewTest, GeometryChoosesTileSizeAndViewMode)
{
    struct Case
    {
        Size visible;
        int maxTextureSize;
        int fixedScale;
        int tileSize;
        MapView::ViewMode mode;
        bool multifloor;
        std::string error;
    };
    // A fixed scale of 2 gives 64-pixel tiles, so 18 * 64 = 1152 fits into 4096 but not into 1024,
    // where the automatic 32 is used. In the rows with an error, the remaining columns hold the
    // default geometry, which has to stay in force.
    const std::vector<Case> cases = {
        {{15, 11}, 4096, 0, 32, MapView::NearView, true, ""},
        {{33, 33}, 4096, 0, 32, MapView::MidView, true, ""},
        {{129, 129}, 4096, 0, 8, MapView::HugeView, false, ""},
        {{65, 65}, 4096, 0, 16, MapView::FarView, false, ""},
        {{15, 11}, 4096, 2, 64, MapView::NearView, true, ""},
        // A fixed scale that does not fit falls back to the automatic choice.
        {{15, 11}, 1024, 2, 32, MapView::NearView, true, ""},
        {{16, 11}, 4096, 0, 32, MapView::NearView, true, "visible dimension must be odd"},
        {{-15, 11}, 4096, 0, 32, MapView::NearView, true, "visible dimension must be odd"},
        {{1, 1}, 4096, 0, 32, MapView::NearView, true, "reach max zoom in"},
        {{15, 11}, 16, 0, 32, MapView::NearView, true, "reached max zoom out"},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.visible.width()) + "x" + std::to_string(c.visible.height()) + " max " +
                     std::to_string(c.maxTextureSize) + " scale " + std::to_string(c.fixedScale));
        g_graphics.setMaxTextureSize(4096);
        // The view is built under the large limit, so each case starts from the default geometry.
        // The case's own limit takes effect at the next geometry change.
        const MapViewPtr view(new MapView);
        g_graphics.setMaxTextureSize(c.maxTextureSize);
        StdoutCapture log;
        // The fixed scale goes first, so that a following change of size already takes it into
        // account.
        if(c.fixedScale)
            view->setFixedTileScale(c.fixedScale);
        // When the size is already the default and no scale is set, setting the optimized size
        // again forces the geometry to be worked out under the new limit.
        if(c.visible != view->getVisibleDimension())
            view->setVisibleDimension(c.visible);
        else if(!c.fixedScale)
            view->setOptimizedSize(view->getOptimizedSize());
        EXPECT_EQ(view->getTileSize(), c.tileSize);
        EXPECT_EQ(view->getViewMode(), c.mode);
        EXPECT_EQ(view->isMultifloor(), c.multifloor);
        const std::vector<std::string> errors = log.errors();
        if(c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << log.text();
            EXPECT_EQ(view->getVisibleDimension(), c.visible);
            // For 15 x 11 at 64 pixels this is 18 * 64 = 1152 by 14 * 64 = 896.
            EXPECT_EQ(view->getFramebufferSize(),
                      Size((c.visible.width() + 3) * c.tileSize, (c.visible.height() + 3) * c.tileSize));
        } else {
            ASSERT_EQ(errors.size(), 1u) << log.text();
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_EQ(view->getVisibleDimension(), Size(15, 11));
        }
    }
}

// Pixels add up in the move offset, and each full 32 of them become one camera tile, with the rest
// left in the offset.
TEST_F(MapViewTest, PanningMovesTheCustomCameraByWholeTiles)
{
    m_view->setCameraPosition(Position(100, 100, 7));
    // Brings the cache up to date, so that the flag checked below can only have been raised by the
    // pan.
    m_view->updateVisibleThingsCache(0);
    // 40 pixels are one tile and 8 left over, so the camera goes from 100 to 101.
    m_view->movePixels(40, 0);
    EXPECT_EQ(m_view->getCameraPosition(), Position(101, 100, 7));
    EXPECT_EQ(m_view->getMoveOffset(), Point(8, 0));
    EXPECT_TRUE(m_view->mustUpdateVisibleCache());
    m_view->updateVisibleThingsCache(0);
    // The 8 pixels left from before count as well: 8 - 48 = -40, which is one tile back and -8
    // remaining. The 20 pixels down stay below a tile.
    m_view->movePixels(-48, 20);
    EXPECT_EQ(m_view->getCameraPosition(), Position(100, 100, 7));
    EXPECT_EQ(m_view->getMoveOffset(), Point(-8, 20));
    m_view->updateVisibleThingsCache(0);
    // The vertical offset grows to 25, still less than a tile, so the same tiles are visible and
    // the cache stays valid.
    m_view->movePixels(0, 5);
    EXPECT_FALSE(m_view->mustUpdateVisibleCache());
    // The source rectangle moves with the offset while no creature is followed.
    EXPECT_EQ(m_view->calcFramebufferSource(Size(480, 352)), Rect(32 - 8, 32 + 25, 480, 352));
}

// At floor 7 the view reaches up to floor 0 unless something covers the camera. Underground it
// spans two floors either way, so floor 10 gives 8 to 12.
TEST_F(MapViewTest, FloorsFollowTheCameraAndWhatLiesAbove)
{
    const Position cam(100, 100, 7);
    m_view->setCameraPosition(cam);
    ground(cam);
    EXPECT_EQ(m_view->topVisibleFloor(), 0);
    EXPECT_EQ(m_view->bottomVisibleFloor(), 7);
    // A ground directly above the camera hides the higher floors, so the top falls back to the
    // camera's own floor.
    ground(Position(100, 100, 6));
    EXPECT_EQ(m_view->topVisibleFloor(), 7);

    m_view->setCameraPosition(Position(100, 100, 10));
    EXPECT_EQ(m_view->topVisibleFloor(), 8);
    EXPECT_EQ(m_view->bottomVisibleFloor(), 12);
    // The locked floor is limited to 15, the lowest one, and serves as both top and bottom.
    m_view->lockVisibleFloor(20);
    EXPECT_EQ(m_view->topVisibleFloor(), 15);
    EXPECT_EQ(m_view->bottomVisibleFloor(), 15);
    m_view->unlockVisibleFloor();
    // The lock has to go first, as it would otherwise decide the floor. With a single floor drawn,
    // top and bottom are both the camera's.
    m_view->setMultifloor(false);
    EXPECT_EQ(m_view->topVisibleFloor(), 10);
    EXPECT_EQ(m_view->bottomVisibleFloor(), 10);
}

// The right count, cells within the area and no duplicates together prove that each cell is listed
// exactly once.
TEST_F(MapViewTest, TheSpiralListsEveryCellOnceCentreFirst)
{
    // Two of the areas share the width 132, which would expose a stored list that is looked up by
    // width alone.
    for(const Size& area : {Size(18, 14), Size(132, 132), Size(132, 20), Size(3, 3)}) {
        SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
        const std::vector<Point>& cells = MapView::spiral(area);
        ASSERT_EQ(cells.size(), static_cast<size_t>(area.width() * area.height()));
        // The centre cell lies left of and above the middle for even sizes: 18 x 14 starts at 8,
        // 6.
        EXPECT_EQ(cells.front(), Point(area.width() / 2 - 1, area.height() / 2 - 1));
        std::set<std::pair<int, int>> seen;
        for(const Point& cell : cells) {
            EXPECT_TRUE(cell.x >= 0 && cell.x < area.width() && cell.y >= 0 && cell.y < area.height());
            seen.insert({cell.x, cell.y});
        }
        EXPECT_EQ(seen.size(), cells.size());
    }
    // Each size keeps its own list.
    EXPECT_NE(MapView::spiral(Size(18, 14)).size(), MapView::spiral(Size(132, 20)).size());
}

// Tiles on floor 7 come before the one on floor 6, so upper floors are later in the list and can
// be drawn over lower ones.
TEST_F(MapViewTest, TheCacheSkipsCoveredTilesAndGroupsByFloorBottomFirst)
{
    const Position cam(100, 100, 7);
    m_view->setCameraPosition(cam);
    ground(cam);
    ground(Position(103, 102, 7));
    // Hidden by the full ground on the floor above it (drawn one tile up-left).
    ground(Position(104, 104, 7));
    // Hides 104, 104 on floor 7 but does not cover the camera, so the first visible floor remains
    // 0.
    ground(Position(105, 105, 6));
    m_view->updateVisibleThingsCache(0);
    std::vector<Position> cached;
    for(const TilePtr& tile : m_view->getCachedVisibleTiles())
        cached.push_back(tile->getPosition());
    EXPECT_EQ(cached, (std::vector<Position>{cam, Position(103, 102, 7), Position(105, 105, 6)}));
    EXPECT_EQ(m_view->getCachedFirstVisibleFloor(), 0);
    EXPECT_EQ(m_view->getCachedLastVisibleFloor(), 7);
    EXPECT_FALSE(m_view->mustUpdateVisibleCache());

    // An invalid camera leaves the cache empty.
    m_view->setCameraPosition(Position());
    m_view->updateVisibleThingsCache(0);
    EXPECT_TRUE(m_view->getCachedVisibleTiles().empty());
    EXPECT_EQ(m_view->getCachedFirstVisibleFloor(), 7);
}

// A huge view caches a limited number of tiles per call. The caller hands the scan progress back
// in the next frame until it returns to 0.
TEST_F(MapViewTest, AHugeViewScansInPartsAcrossFrames)
{
    m_view->setVisibleDimension(Size(129, 129));
    ASSERT_EQ(m_view->getViewMode(), MapView::HugeView);
    const Position cam(1000, 1000, 7);
    m_view->setCameraPosition(cam);
    // Fills 133 x 133 tiles, one more on each axis than the 132 x 132 draw area, so no scanned
    // cell is without a tile.
    for(int x = -66; x <= 66; ++x)
        for(int y = -66; y <= 66; ++y)
            ground(cam.translated(x, y));
    m_view->updateVisibleThingsCache(0);
    // Each scanned cell holds one ground and only one floor is drawn, so tiles cached and cells
    // scanned are the same number.
    EXPECT_EQ(m_view->getCachedVisibleTiles().size(), static_cast<size_t>(MapView::kMaxHugeViewTiles + 1));
    EXPECT_EQ(m_view->getScanProgress(), MapView::kMaxHugeViewTiles + 1);
    std::set<Position> seen;
    for(const TilePtr& tile : m_view->getCachedVisibleTiles())
        seen.insert(tile->getPosition());
    int frames = 1;
    // The bound of 10 frames ends the loop if the progress never gets back to 0.
    while(m_view->getScanProgress() > 0 && frames < 10) {
        // The scan resumes at the cell where the last call stopped. Passing 0 would start again
        // from the centre.
        m_view->updateVisibleThingsCache(m_view->getScanProgress());
        for(const TilePtr& tile : m_view->getCachedVisibleTiles())
            seen.insert(tile->getPosition());
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    // 132 * 132 = 17424 different positions, so the partial scans leave no gap between them.
    EXPECT_EQ(seen.size(), 132u * 132u);
}

TEST_F(MapViewTest, ScreenAndWorldPointsRoundTrip)
{
    const Position cam(100, 200, 7);
    m_view->setCameraPosition(cam);
    // The destination is twice the 480 x 352 source, so one map pixel covers two screen pixels,
    // and its offset of 10, 20 tells absolute points from relative ones.
    const Rect dest(10, 20, 960, 704);
    // The camera tile's corner lands where the source rectangle puts it.
    const PointF corner = m_view->mapToScreenPoint(PointF(cam.x * 32, cam.y * 32), dest);
    // The camera tile is 8 cells into the draw area and the source starts one tile in: 10 + (256 -
    // 32) * 2 = 458.
    EXPECT_FLOAT_EQ(corner.x, 10 + (8 * 32 - 32) * 2);
    EXPECT_FLOAT_EQ(corner.y, 20 + (6 * 32 - 32) * 2);
    for(const Point& point : {Point(0, 0), Point(17, 33), Point(480, 352), Point(959, 703)}) {
        // Takes a point relative to the destination and needs only its size, while the way back
        // returns absolute screen points. That is why left and top are added in the comparison.
        const PointF world = m_view->screenToMapPoint(point, dest.size());
        const PointF back = m_view->mapToScreenPoint(world, dest);
        EXPECT_NEAR(back.x, point.x + dest.left(), 1e-3);
        EXPECT_NEAR(back.y, point.y + dest.top(), 1e-3);
        const PointF plain = m_view->pointToWorld(point, dest.size());
        EXPECT_NEAR(plain.x, world.x, 1e-3);
        EXPECT_NEAR(plain.y, world.y, 1e-3);
        const Position pos = m_view->getPosition(point, dest.size());
        // A map tile is 32 world pixels wide, and the floor is the camera's.
        EXPECT_EQ(pos, Position(static_cast<int>(world.x) / 32, static_cast<int>(world.y) / 32, 7));
    }
    // Off the map's left edge the position is invalid though y is fine; a zero side too.
    m_view->setCameraPosition(Position(0, 200, 7));
    EXPECT_FALSE(m_view->getPosition(Point(0, 300), dest.size()).isValid());
    // The middle of the destination is source pixel 240 + 32 = 272, inside cell 8 of the draw
    // area, which is the camera's own tile.
    EXPECT_EQ(m_view->getPosition(Point(480, 352), dest.size()), Position(0, 200, 7));
    EXPECT_FALSE(m_view->getPosition(Point(1, 1), Size(0, 704)).isValid());
}

// The source is the largest part of the visible area with the destination's aspect. For 800 x 352
// the height becomes 480 * 352 / 800 = 211, and the 141 pixels cut off are split so that 70 lie
// above.
TEST_F(MapViewTest, TheSourceKeepsTheDestinationsAspect)
{
    // 480 x 352 of the frame buffer, one tile in; cut in the middle to the destination's aspect.
    EXPECT_EQ(m_view->calcFramebufferSource(Size(800, 352)), Rect(32, 32 + 70, 480, 211));
    // A narrower destination cuts the sides instead: (480 - 352) / 2 = 64 pixels on the left.
    EXPECT_EQ(m_view->calcFramebufferSource(Size(352, 352)), Rect(32 + 64, 32, 352, 352));
    EXPECT_EQ(m_view->calcFramebufferSource(Size(480, 176)), Rect(32, 32 + 88, 480, 176));
    // An empty destination has no aspect to follow, so the whole visible area is returned.
    EXPECT_EQ(m_view->calcFramebufferSource(Size(0, 0)), Rect(32, 32, 480, 352));
}
