/*
 * Draws the map and minimap widgets one pane at a time and reads single pixels back. The screen
 * starts white, so that the black frame and hole of the map, and the minimap's own colour, stand
 * apart from pixels nothing has touched. Each test draws the foreground first and then the
 * background alone, to show which pane owns which part.
 */
#include <tests/map/widgets/thingwidgetgltest.h>

#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/map/minimap.h>
#include <client/map/uimap.h>
#include <client/map/uiminimap.h>

namespace {

const Color kWhite(255, 255, 255);

class MapWidgetsDrawTest : public ThingWidgetGlTest
{
protected:
    void TearDown() override
    {
        // The minimap is global, so what a test leaves in it is cleared before the fixture is
        // taken down.
        g_minimap.clean();
        ThingWidgetGlTest::TearDown();
    }
    // Clears the screen to white and draws the widget's panes.
    void drawOnWhite(const UIWidgetPtr& widget, Fw::DrawPane panes)
    {
        m_painter->clear(Color::white);
        widget->drawSelf(panes);
        // Waits until the drawing has been carried out, before the tests read pixels.
        glFinish();
    }
};

TEST_F(MapWidgetsDrawTest, TheMapFramesItsRectAndLeavesAHoleInTheForegroundAlone)
{
    const UIMapPtr map = makeWidget<UIMap>("map", Rect(20, 20, 80, 60));
    // Keeps the map rect from being cut down to a fixed ratio of width to height.
    map->setKeepAspectRatio(false);
    const Rect inner = map->getMapRect();
    ASSERT_TRUE(inner.isValid());
    // One pixel larger on each side. The right and bottom of a Rect are inclusive, so its corners
    // are pixels of the frame itself.
    const Rect frame = inner.expanded(1);

    drawOnWhite(map, Fw::ForegroundPane);
    // The one-pixel black frame around the map rect, white beyond it, black where the hole is.
    for(const Point& p : {frame.topLeft(), frame.bottomRight(), Point(frame.left(), inner.center().y),
                          Point(inner.center().x, frame.top())})
        EXPECT_EQ(at(p.x, p.y), rgb(Color::black)) << p.x << "," << p.y;
    for(const Point& p : {frame.topLeft() - Point(1, 1), frame.bottomRight() + Point(1, 1)})
        EXPECT_EQ(at(p.x, p.y), rgb(kWhite)) << p.x << "," << p.y;
    for(const Point& p : {inner.topLeft(), inner.center(), inner.bottomRight()})
        EXPECT_EQ(at(p.x, p.y), rgb(Color::black)) << p.x << "," << p.y;

    // The background pane alone draws the map view into the rect, and no frame.
    drawOnWhite(map, Fw::BackgroundPane);
    EXPECT_EQ(at(frame.left(), frame.top()), rgb(kWhite));
    EXPECT_EQ(at(frame.right(), inner.center().y), rgb(kWhite));
}

TEST_F(MapWidgetsDrawTest, TheMinimapFillsItsPaddingRectWithItsColourInTheForeground)
{
    const UIMinimapPtr minimap = makeWidget<UIMinimap>("minimap", Rect(10, 10, 40, 30));
    // The widget covers 10 to 49 by 10 to 39, so a padding of 4 leaves 14 to 45 by 14 to 35.
    minimap->setPadding(4);
    minimap->setColor(Color(200, 30, 60));
    const Rect padding = minimap->getPaddingRect();

    drawOnWhite(minimap, Fw::ForegroundPane);
    for(const Point& p : {padding.topLeft(), padding.center(), padding.bottomRight()})
        EXPECT_EQ(at(p.x, p.y), rgb(Color(200, 30, 60))) << p.x << "," << p.y;
    // The padding stays as it was.
    EXPECT_EQ(at(padding.left() - 1, padding.top()), rgb(kWhite));
    EXPECT_EQ(at(padding.right() + 1, padding.bottom()), rgb(kWhite));

    // The background pane leaves even the centre of the minimap white.
    drawOnWhite(minimap, Fw::BackgroundPane);
    EXPECT_EQ(at(padding.center().x, padding.center().y), rgb(kWhite));
}

} // namespace
