/*
 * Tests the map widget's geometry, zoom, picking and visibility rules without drawing anything.
 * The fixture builds a small world, lays the widget out and points the camera at a known tile, so
 * each expected number can be worked out from a 300 x 200 widget showing 15 x 11 tiles. Layout
 * changes are followed by a run of the dispatcher before their results are read. Global state such
 * as the abilities and the texture limit is put back after each test.
 */
#include <tests/map/mapfixture.h>
#include <tests/map/widgets/uimappoint.h>

#include <cmath>
#include <optional>
#include <sstream>

#include <client/game/abilitystate.h>
#include <client/map/mapwidgetluafunctions.h>
#include <client/map/uimap.h>
#include <framework/graphics/graphics.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

using namespace test;

namespace {

// A map widget of 300 x 200 at the origin over the map tests' world, without a GL context, the
// camera at (100, 100, 7) over ground.
class UIMapTest : public MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // There is no GL context to supply a texture limit, so the fixture sets one; the teardown
        // puts -1 back.
        g_graphics.setMaxTextureSize(4096);
        registerUiLuaFunctions();
        registerMapWidgetLuaFunctions();
        g_ui.init();
        // The ability state is global, so it is reset on both sides of a test.
        abilityState().reset();
        m_map = make();
        m_map->setRect(Rect(0, 0, 300, 200));
        // Runs the events queued so far, before anything depends on the map rect.
        pumpDispatcher();
        g_map.setCentralPosition(Position(100, 100, 7));
        // Ground reaches ten tiles from the camera each way, more than the 15 x 11 tiles in view.
        for(int x = 90; x <= 110; ++x)
            for(int y = 90; y <= 110; ++y)
                g_map.addThing(Item::create(Ground), Position(x, y, 7));
        m_map->setCameraPosition(Position(100, 100, 7));
        // The ground was added after the view was set up, so the cached list of visible tiles is
        // built again.
        m_map->getMapView()->updateVisibleThingsCache(0);
    }
    void TearDown() override
    {
        // Queued events run while the widgets still exist.
        pumpDispatcher(2);
        for(const UIWidgetPtr& widget : m_made)
            widget->destroy();
        // The fixture's own references go before the UI manager is shut down.
        m_made.clear();
        m_map = nullptr;
        g_ui.terminate();
        abilityState().reset();
        g_graphics.setMaxTextureSize(-1);
        MapTest::TearDown();
    }

    UIMapPtr make()
    {
        // The map gets no parent here, so the list is what lets the teardown destroy it.
        UIMapPtr map(new UIMap);
        m_made.push_back(map);
        return map;
    }
    // A point of the map rect over the position of the camera's floor.
    std::optional<Point> pointOver(const Position& pos) { return test::pointOver(m_map, pos); }

    UIMapPtr m_map;
    std::vector<UIWidgetPtr> m_made;
};

TEST_F(UIMapTest, ANewMapHasItsDefaults)
{
    const UIMapPtr map = make();
    EXPECT_EQ(map->getZoom(), 11);
    EXPECT_FLOAT_EQ(map->getAspectRatio(), 15.0f / 11.0f);
    EXPECT_TRUE(map->isKeepAspectRatioEnabled());
    EXPECT_FALSE(map->isLimitVisibleRangeEnabled());
    EXPECT_EQ(map->getMaxZoomIn(), 3);
    EXPECT_EQ(map->getMaxZoomOut(), 513);
    EXPECT_TRUE(map->isDraggable());
    // The widget has not been laid out yet, and its map rect is a single pixel.
    EXPECT_EQ(map->getMapRect(), Rect(0, 0, 1, 1));
}

TEST_F(UIMapTest, ZoomStepsStopAtTheLimits)
{
    // A step is two, cut off at the limit: 4 goes to 3 and not to 2, while 7 goes to 5.
    m_map->setZoom(4);
    EXPECT_TRUE(m_map->zoomIn());
    EXPECT_EQ(m_map->getZoom(), 3);
    EXPECT_FALSE(m_map->zoomIn());
    EXPECT_EQ(m_map->getZoom(), 3);
    m_map->setZoom(7);
    EXPECT_TRUE(m_map->zoomIn());
    EXPECT_EQ(m_map->getZoom(), 5);
    // The zoom is the number of rows. Five rows at 15 to 11 are about 6.8 columns, which gives the
    // odd width 7.
    EXPECT_EQ(m_map->getVisibleDimension(), Size(7, 5));

    m_map->setZoom(512);
    EXPECT_TRUE(m_map->zoomOut());
    EXPECT_EQ(m_map->getZoom(), 513);
    EXPECT_FALSE(m_map->zoomOut());
    // A zoom outside the limits returns false yet still takes effect at the nearest limit: 1000
    // becomes 513, and -4 below becomes 3. The Lua function destroys its map before it returns.
    EXPECT_EQ(evalLua("(function() local m = UIMap.create() local r = m:setZoom(1000) local z = m:getZoom() "
                      "m:destroy() return tostring(r) .. ' ' .. z end)()"),
              "false 513");
    EXPECT_FALSE(m_map->setZoom(-4));
    EXPECT_EQ(m_map->getZoom(), 3);
}

TEST_F(UIMapTest, TheMapRectKeepsTheAspectRatioCentredInThePadding)
{
    // One pixel is left free above and below, so the height is 198 and the width 198 * 15 / 11 =
    // 270. Of the 300 columns 30 remain, 15 on each side.
    EXPECT_EQ(m_map->getMapRect(), Rect(Point(15, 1), Point(284, 198)));
    EXPECT_EQ(m_map->getMapRect().center(), Point(149, 99));
    EXPECT_EQ(m_map->getMapView()->getOptimizedSize(), Size(270, 198));

    // Narrow: the width bounds the rect.
    m_map->setRect(Rect(0, 0, 100, 200));
    pumpDispatcher();
    // The width is 98, and 98 * 11 / 15 = 71.9 is cut to 71.
    EXPECT_EQ(m_map->getMapRect().size(), Size(98, 71));
}

TEST_F(UIMapTest, WithoutKeepAspectRatioTheVisibleDimensionFollowsTheRect)
{
    m_map->setKeepAspectRatio(false);
    m_map->setRect(Rect(0, 0, 640, 480));
    pumpDispatcher();
    EXPECT_EQ(m_map->getVisibleDimension(), Size(15, 11));
    m_map->setRect(Rect(0, 0, 960, 480));
    pumpDispatcher();
    // The widget is twice as wide as high, which makes about 22 columns for 11 rows; the width has
    // to be odd, so it is 23.
    EXPECT_EQ(m_map->getVisibleDimension(), Size(23, 11));

    // A limited range keeps the stored ratio.
    m_map->setLimitVisibleRange(true);
    EXPECT_EQ(m_map->getVisibleDimension(), Size(15, 11));
}

TEST_F(UIMapTest, AVisibleDimensionWithAnEmptySideKeepsTheAspectRatio)
{
    m_map->setVisibleDimension(Size(21, 11));
    EXPECT_FLOAT_EQ(m_map->getAspectRatio(), 21.0f / 11.0f);
    test::StdoutCapture capture;
    // A zero or negative side gives no usable ratio, so both the ratio and the dimension stay as
    // they were.
    for(const Size& size : {Size(0, 11), Size(21, 0), Size(-3, 0)}) {
        m_map->setVisibleDimension(size);
        EXPECT_FLOAT_EQ(m_map->getAspectRatio(), 21.0f / 11.0f);
        EXPECT_EQ(m_map->getVisibleDimension(), Size(21, 11));
    }
    // A refused size still sets the ratio.
    m_map->setVisibleDimension(Size(4, 2));
    EXPECT_FLOAT_EQ(m_map->getAspectRatio(), 2.0f);
    EXPECT_EQ(m_map->getVisibleDimension(), Size(21, 11));
    // Three sizes with an empty side and one even size make four messages.
    EXPECT_EQ(capture.count("visible dimension must be odd"), 4u);
}

TEST_F(UIMapTest, PointsOutsideTheMapRectNameNothing)
{
    // The map rect covers 15 to 284 by 1 to 198; each point lies one pixel outside a different
    // edge.
    for(const Point& point : {Point(14, 100), Point(285, 100), Point(100, 0), Point(100, 199)}) {
        EXPECT_FALSE(m_map->getPosition(point).isValid());
        EXPECT_EQ(m_map->getTile(point), nullptr);
        EXPECT_FALSE(m_map->useProjectile(Item::create(Ground), point));
        abilityState().slotTargetModes[0] = 2;
        EXPECT_FALSE(m_map->castAbility(0, point));
    }
    EXPECT_EQ(m_map->getPosition(m_map->getMapRect().center()), Position(100, 100, 7));
}

TEST_F(UIMapTest, GetTileFindsTheRoofOverThePoint)
{
    // Each floor up is drawn one tile further left and up, so the tile at (106, 101) on floor 6
    // covers the same point as (105, 100) on floor 7.
    const Position below(105, 100, 7);
    const std::optional<Point> point = pointOver(below);
    ASSERT_TRUE(point);
    EXPECT_EQ(m_map->getTile(*point), g_map.getTile(below));

    // A roof holding only a common thing is not clickable; one with ground is.
    const Position roof(106, 101, 6);
    g_map.addThing(Item::create(Common), roof);
    m_map->getMapView()->updateVisibleThingsCache(0);
    // Floor 6 must be among the drawn floors, or the next check would pass without the roof being
    // considered.
    ASSERT_LT(m_map->getMapView()->getCachedFirstVisibleFloor(), 6);
    EXPECT_EQ(m_map->getTile(*point), g_map.getTile(below));
    g_map.addThing(Item::create(Ground), roof);
    EXPECT_EQ(m_map->getTile(*point), g_map.getTile(roof));
}

TEST_F(UIMapTest, ProjectilesAimInEighthsOfAThousandthOfATile)
{
    const std::optional<Point> point = pointOver(Position(103, 98, 7));
    ASSERT_TRUE(point);
    const Rect rect = m_map->getMapRect();
    // The view expects a point relative to the map rect, so the rect's corner is taken off first.
    const PointF world = m_map->getMapView()->pointToWorld(*point - rect.topLeft(), rect.size());
    // A tile is 32 world units wide, and 32 * 256 makes 8192 steps per tile. The whole division by
    // 8192 below drops the place within the tile and leaves its coordinate.
    const long long x = std::llround(256.0 * world.x), y = std::llround(256.0 * world.y);
    EXPECT_EQ(x / 8192, 103);
    EXPECT_EQ(y / 8192, 98);
    // Only the throwable item is used this way, and only by a player; what the session sends is
    // checked online.
    EXPECT_FALSE(m_map->useProjectile(Item::create(Common), *point));
    EXPECT_FALSE(m_map->useProjectile(Item::create(3198), *point));
}

// The casts that reach the session are checked with a logged-in session (tests/game); here,
// offline, the modes that take no point of the map cast nothing.
TEST_F(UIMapTest, AbilitiesOfOtherTargetModesCastNothing)
{
    const std::optional<Point> point = pointOver(Position(103, 98, 7));
    ASSERT_TRUE(point);
    for(int mode : {0, 3, 4, 6}) {
        // The slot holds an ability, so an empty slot is not what stops the cast.
        abilityState().slotAbilities[1] = 20;
        abilityState().slotTargetModes[1] = mode;
        EXPECT_FALSE(m_map->castAbility(1, *point)) << mode;
    }
    // The request counter has not moved, so no cast was counted as a request.
    EXPECT_EQ(abilityState().requestSequence, 0u);
}

TEST_F(UIMapTest, ACreatureIsInViewOnlyWhereTheMapShowsIt)
{
    const TestCreaturePtr orc = creature("orc", 7);
    const Position pos(103, 98, 7);
    g_map.addThing(orc, pos);
    // Makes sure the creature really stands on the map before its visibility is judged.
    ASSERT_FALSE(orc->isRemoved());
    EXPECT_TRUE(m_map->isCreatureInView(orc));
    EXPECT_FALSE(m_map->isCreatureInView(nullptr));

    const TestCreaturePtr far = creature("far", 8);
    // Fifteen columns reach seven tiles to each side of the camera, up to x = 107, so 108 is just
    // out of view.
    g_map.addThing(far, Position(108, 98, 7));
    EXPECT_FALSE(m_map->isCreatureInView(far));

    m_map->hide();
    EXPECT_FALSE(m_map->isCreatureInView(orc));
    m_map->show();

    // Covered by a full ground above, then on another floor.
    g_map.addThing(Item::create(Ground), Position(104, 99, 6));
    // The ground at (104, 99) one floor up is drawn right over (103, 98) on the camera's floor.
    EXPECT_FALSE(m_map->isCreatureInView(orc));
    g_map.removeThing(g_map.getTile(Position(104, 99, 6))->getThing(0));
    EXPECT_TRUE(m_map->isCreatureInView(orc));
    const TestCreaturePtr above = creature("above", 9);
    g_map.addThing(above, Position(103, 98, 6));
    ASSERT_FALSE(above->isRemoved());
    // The creature is on the map, but one floor above the camera's.
    EXPECT_FALSE(m_map->isCreatureInView(above));

    // The invisible look hides a monster, not a player.
    Outfit invisible;
    // This category together with the id below is what isInvisible recognises, as the assertion
    // confirms.
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(13);
    orc->setOutfit(invisible);
    ASSERT_TRUE(orc->isInvisible());
    EXPECT_FALSE(m_map->isCreatureInView(orc));
    const TestCreaturePtr hero = creature("hero", 10, true);
    g_map.addThing(hero, Position(102, 98, 7));
    hero->setOutfit(invisible);
    // The same look on a player leaves it in view.
    EXPECT_TRUE(m_map->isCreatureInView(hero));
}

TEST_F(UIMapTest, StyleKeysSetTheView)
{
    std::istringstream in("UIMap\n  multifloor: false\n  auto-view-mode: false\n  draw-texts: false\n"
                          "  animated: false\n");
    // Parsing gives a document whose first child is the widget's node, and that node is what the
    // UI manager takes.
    const UIWidgetPtr widget =
        g_ui.createWidgetFromQZML(QZMLDocument::parse(in, "/test.qzui")->children().front(), g_ui.getRootWidget());
    ASSERT_TRUE(widget);
    // Listed with the fixture's widgets, so that the teardown destroys it before the UI manager
    // ends.
    m_made.push_back(widget);
    const auto map = widget->static_self_cast<UIMap>();
    EXPECT_FALSE(map->isMultifloor());
    EXPECT_FALSE(map->isAutoViewModeEnabled());
    EXPECT_FALSE(map->isDrawingTexts());
    EXPECT_FALSE(map->isAnimating());
}

} // namespace
