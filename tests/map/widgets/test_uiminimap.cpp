/*
 * Checks a minimap widget both through C++ calls and through Lua code that reaches the same widget
 * by its global name. SetUp installs Lua handlers that turn each change event into a line of text,
 * and the zoom and camera tests compare those lines with the calls made so far, so a missing,
 * extra or reordered event fails them. Other tests build widgets from markup, convert between map
 * positions and screen points, and watch child widgets follow their tile.
 */
#include "mapwidgettest.h"

#include <client/map/minimap.h>
#include <client/map/uiminimap.h>

namespace {

// Lua handlers write "zoom new old" and "camera x,y,z old-x,old-y,old-z" lines; the invalid
// position reaches Lua as nil.
class UIMinimapTest : public MapWidgetTest
{
protected:
    void SetUp() override
    {
        MapWidgetTest::SetUp();
        m_minimap = makeWidget<UIMinimap>("minimap");
        m_minimap->setRect(Rect(0, 0, 200, 200));
        // The chunk defines its handlers on the global minimap, so the widget has to be made
        // first.
        run(R"(
            local function pos(p) return p and (p.x .. ',' .. p.y .. ',' .. p.z) or 'invalid' end
            function minimap:onZoomChange(zoom, old) table.insert(events, 'zoom ' .. zoom .. ' ' .. old) end
            function minimap:onCameraPositionChange(p, old)
                table.insert(events, 'camera ' .. pos(p) .. ' ' .. pos(old))
            end
        )");
    }

    UIMinimapPtr m_minimap;
};

TEST_F(UIMinimapTest, ANewMinimapHasItsDefaults)
{
    EXPECT_EQ(m_minimap->getZoom(), 0);
    EXPECT_EQ(m_minimap->getScale(), 1.0f);
    EXPECT_EQ(m_minimap->getMinZoom(), -5);
    EXPECT_EQ(m_minimap->getMaxZoom(), 5);
    EXPECT_FALSE(m_minimap->getCameraPosition().isValid());
    EXPECT_EQ(eval("UIMapAnchorLayout ~= nil and minimap:getLayout():getClassName()"), "UIMapAnchorLayout");
}

TEST_F(UIMinimapTest, ZoomsWithinItsLimitsAndTellsScriptsOfChanges)
{
    EXPECT_EQ(eval("minimap:setZoom(-3)"), "true");
    // Scale is two to the power of the zoom, so -3 gives 1/8 and 5 gives 32.
    EXPECT_EQ(m_minimap->getScale(), 0.125f);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"zoom -3 0"});
    // Setting the current zoom again succeeds without an event, while 6 is above the limit of 5
    // and is refused, leaving -3 in place.
    EXPECT_EQ(eval("minimap:setZoom(-3)"), "true");
    EXPECT_EQ(eval("minimap:setZoom(6)"), "false");
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(m_minimap->getZoom(), -3);

    m_minimap->setZoom(5);
    EXPECT_EQ(m_minimap->getScale(), 32.0f);
    EXPECT_FALSE(m_minimap->zoomIn());
    m_minimap->setZoom(-5);
    EXPECT_FALSE(m_minimap->zoomOut());
    // The zoomOut that follows can leave -5 only because the minimum has moved to -6. Changing the
    // limits raises no event.
    run("minimap:setMixZoom(-6) minimap:setMaxZoom(1)");
    EXPECT_TRUE(m_minimap->zoomOut());
    EXPECT_EQ(m_minimap->getMinZoom(), -6);
    EXPECT_EQ(m_minimap->getScale(), 1.0f / 64.0f);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"zoom 5 -3", "zoom -5 5", "zoom -6 -5"}));
}

TEST_F(UIMinimapTest, ChangesFloorWithinTheMapAndRaisesEveryCameraChange)
{
    // Floors run from 0 to 15, and going up means a smaller z. The two refused moves add no line
    // to the events.
    m_minimap->setCameraPosition(Position(100, 200, 0));
    EXPECT_FALSE(m_minimap->floorUp());
    m_minimap->setCameraPosition(Position(100, 200, 7));
    EXPECT_TRUE(m_minimap->floorDown());
    EXPECT_EQ(m_minimap->getCameraPosition(), Position(100, 200, 8));
    m_minimap->setCameraPosition(Position(100, 200, 15));
    EXPECT_FALSE(m_minimap->floorDown());
    // Unlike zoom, a camera position equal to the current one still raises its event.
    run("minimap:setCameraPosition(minimap:getCameraPosition())");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"camera 100,200,0 invalid", "camera 100,200,7 100,200,0",
                                                      "camera 100,200,8 100,200,7", "camera 100,200,15 100,200,8",
                                                      "camera 100,200,15 100,200,15"}));
}

TEST_F(UIMinimapTest, StyleKeysApplyInTheirOrder)
{
    // The limits apply first, so 4 is checked against 2 and refused; the widget is still made,
    // with its zoom left at 0.
    const UIWidgetPtr refused = fromMarkup("UIMinimap\n  min-zoom: -2\n  max-zoom: 2\n  zoom: 4\n");
    ASSERT_TRUE(refused);
    const auto minimap = refused->static_self_cast<UIMinimap>();
    EXPECT_EQ(minimap->getZoom(), 0);
    EXPECT_EQ(minimap->getMinZoom(), -2);
    EXPECT_EQ(minimap->getMaxZoom(), 2);

    // 6 passes only because max-zoom has already raised the default limit of 5 to 7.
    const auto accepted = fromMarkup("UIMinimap\n  max-zoom: 7\n  zoom: 6\n")->static_self_cast<UIMinimap>();
    EXPECT_EQ(accepted->getZoom(), 6);
    EXPECT_EQ(accepted->getScale(), 64.0f);
}

TEST_F(UIMinimapTest, ConvertsOverThePaddingRect)
{
    m_minimap->setPadding(10);
    m_minimap->setCameraPosition(Position(1000, 1000, 7));
    const Position pos(1003, 998, 7);
    // The widget is still at zoom 0, hence the scale of 1, at which a tile is 32 pixels wide.
    const Point point = Minimap::getTilePoint(pos, m_minimap->getPaddingRect(), m_minimap->getCameraPosition(), 1.0f);
    EXPECT_EQ(m_minimap->getTilePoint(pos), point);
    EXPECT_EQ(m_minimap->getTilePosition(point), pos);
    EXPECT_EQ(eval("minimap:getTileRect({x = 1003, y = 998, z = 7}).width"), "32");
}

TEST_F(UIMinimapTest, PositionAnchorsFollowTheTileRectThroughZoomAndCamera)
{
    const UIWidgetPtr flag = make("flag", m_minimap);
    const UIWidgetPtr cross = make("cross", m_minimap);
    cross->resize(5, 5);
    m_minimap->setCameraPosition(Position(1000, 1000, 7));
    const Position pos(1002, 1001, 7);
    run("minimap:fillPosition(flag, {x = 1002, y = 1001, z = 7})");
    run("minimap:centerInPosition(cross, {x = 1002, y = 1001, z = 7})");
    EXPECT_EQ(flag->getRect(), m_minimap->getTileRect(pos));
    EXPECT_EQ(flag->getWidth(), 32);
    EXPECT_EQ(cross->getRect().center(), m_minimap->getTileRect(pos).center());

    // Zoom 2 makes the scale 4, so the 32 pixel tile grows to 128; the children must follow
    // without being anchored again.
    m_minimap->setZoom(2);
    EXPECT_EQ(flag->getRect(), m_minimap->getTileRect(pos));
    EXPECT_EQ(flag->getWidth(), 128);
    m_minimap->setCameraPosition(Position(1001, 1001, 7));
    EXPECT_EQ(flag->getRect(), m_minimap->getTileRect(pos));
    EXPECT_EQ(cross->getRect().center(), m_minimap->getTileRect(pos).center());

    // A position the minimap cannot place hooks every edge at 0.
    m_minimap->anchorPosition(cross, Fw::AnchorLeft, Position(1002, 1001, 6), Fw::AnchorRight);
    EXPECT_EQ(cross->getX(), 0);
    m_minimap->fillPosition(nullptr, pos);
}

} // namespace
