/*
 * Checks how a widget's rect changes and what follows from it: events, children kept inside their
 * parent, derived rects, anchor errors and the hovered widget. setRect stores the new rect at once
 * but leaves the event and the follow-up work to the dispatcher, so tests pump it before they look
 * at those. Rects are built either from position and size or from two inclusive corners: Rect(0,
 * 0, 10, 10) ends at 9,9.
 */
#include "uitestfixture.h"

#include <framework/ui/uimanager.h>
#include <framework/ui/uiverticallayout.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/stdoutcapture.h>

TEST_F(UIWidgetTest, OneGeometryEventPerBurstFromTheFirstRectToTheLast)
{
    const UIWidgetPtr w = make("w");
    run("w.onGeometryChange = recorder('onGeometryChange')");
    const Rect r1(0, 0, 10, 10), r2(5, 5, 20, 20), r3(1, 2, 3, 4);

    EXPECT_TRUE(w->setRect(r1));
    // Setting the same rect again returns false and adds no event.
    EXPECT_FALSE(w->setRect(r1));
    pumpDispatcher();
    // The line gives the old rect and then the new one, each as x, y, width and height.
    EXPECT_EQ(takeEvents(), (Lines{"onGeometryChange w 0,0,0,0 0,0,10,10"}));

    w->setRect(r2);
    w->setRect(r3);
    EXPECT_EQ(takeEvents(), Lines{}); // deferred to the dispatcher
    pumpDispatcher(3);
    // The old rect is r1, the last one reported; r2 was replaced before the dispatcher ran and
    // never shows up.
    EXPECT_EQ(takeEvents(), (Lines{"onGeometryChange w 0,0,10,10 1,2,3,4"}));

    // Back where the burst started: nothing to report.
    w->setRect(r2);
    w->setRect(r3);
    pumpDispatcher();
    EXPECT_EQ(takeEvents(), Lines{});

    // The setters that move or size go through setRect too.
    run("w:setX(7) w:setHeight(9) w:resize(30, 40) w:move(2, 3)");
    pumpDispatcher();
    // Four calls make one event. The x of 7 and the height of 9 are gone, as resize and move
    // replaced them within the same burst.
    EXPECT_EQ(takeEvents(), (Lines{"onGeometryChange w 1,2,3,4 2,3,30,40"}));
    EXPECT_EQ(eval("w:setRect({x = 2, y = 3, width = 30, height = 40})"), "false");
}

TEST_F(UIWidgetTest, GeometryChangeBindsTheUnanchoredVisibleChildren)
{
    const UIWidgetPtr parent = make("parent");
    const UIWidgetPtr child = make("child", parent);
    const UIWidgetPtr hidden = make("hidden", parent);
    parent->setRect(Rect(0, 0, 100, 100));
    child->setRect(Rect(90, 90, 50, 50));
    hidden->setRect(Rect(90, 90, 50, 50));
    hidden->setVisible(false);
    pumpDispatcher();
    // The parent's first geometry event bound the child already; put it out again.
    child->setRect(Rect(90, 90, 50, 50));
    parent->setRect(Rect(0, 0, 120, 120));
    pumpDispatcher(2);
    // The parent now ends at 119, so a child 50 wide is pushed back from 90 to 70 on both axes.
    EXPECT_EQ(child->getRect(), Rect(70, 70, 50, 50));
}

TEST_F(UIWidgetTest, BindRectToParentMovesTheRectIntoThePaddingRect)
{
    const UIWidgetPtr parent = make("parent");
    const UIWidgetPtr child = make("child", parent);
    parent->setRect(Rect(0, 0, 110, 100));
    parent->setPaddingRight(10);
    // The padding rect runs from 0 to 99 both ways. A child at 90 with width 50 would end at 139,
    // so it moves left by 40 to x = 50. Rects move but keep their size, even when they are too
    // wide to fit.
    const std::pair<Rect, Rect> cases[] = {
        {Rect(90, 10, 50, 20), Rect(50, 10, 50, 20)},
        {Rect(10, 10, 150, 20), Rect(0, 10, 150, 20)}, // wider: the left edges meet
        {Rect(-5, 90, 20, 20), Rect(0, 80, 20, 20)},
        {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},
        {Rect(), Rect()}, // empty rects stay
    };
    for(const auto& [from, to] : cases) {
        child->setRect(from);
        child->bindRectToParent();
        EXPECT_EQ(child->getRect(), to) << RecordingPainter::rectText(from);
    }
    // Without a parent nothing moves.
    const UIWidgetPtr loose = make("loose");
    loose->setRect(Rect(-50, -50, 10, 10));
    loose->bindRectToParent();
    EXPECT_EQ(loose->getRect(), Rect(-50, -50, 10, 10));
}

TEST_F(UIWidgetTest, DerivedRectsAndContainment)
{
    const UIWidgetPtr w = make("w");
    w->setRect(Rect(0, 0, 100, 100));
    w->setMargin(2);
    w->setPadding(5);
    EXPECT_EQ(w->getMarginRect(), Rect(Point(-2, -2), Point(101, 101)));
    EXPECT_EQ(w->getPaddingRect(), Rect(Point(5, 5), Point(94, 94)));
    // Without children the result falls back to the padding rect.
    EXPECT_EQ(w->getChildrenRect(), w->getPaddingRect());

    w->setPadding(0);
    const UIWidgetPtr child = make("child", w);
    child->setRect(Rect(Point(10, 10), Point(19, 19)));
    // The top left comes from the child, but the size is never below that of the padding rect: 100
    // from 10 on ends at 109.
    EXPECT_EQ(w->getChildrenRect(), Rect(Point(10, 10), Point(109, 109)));
    child->setRect(Rect(Point(-20, 10), Point(190, 19)));
    child->setMarginLeft(5);
    // The child's margin counts: -20 - 5 = -25. The width now comes from the child, while the
    // height is again raised to 100.
    EXPECT_EQ(w->getChildrenRect(), Rect(Point(-25, 10), Point(190, 109)));
    child->setVisible(false);
    EXPECT_EQ(w->getChildrenRect(), w->getPaddingRect());

    // The last row's corners give a width of 4 - 5 + 1 = 0, so even its own first corner is
    // outside.
    const std::tuple<Rect, Point, bool> cases[] = {
        {Rect(Point(0, 0), Point(9, 9)), Point(9, 9), true},
        {Rect(Point(0, 0), Point(9, 9)), Point(10, 9), false},
        {Rect(), Point(0, 0), false},                        // empty
        {Rect(Point(9, 9), Point(0, 0)), Point(5, 5), true}, // inverted: the points between the edges
        {Rect(Point(5, 5), Point(4, 4)), Point(5, 5), false},
    };
    for(const auto& [rect, point, inside] : cases) {
        w->setRect(rect);
        // With no margin, the margin rect equals the rect, so both checks must agree.
        w->setMargin(0);
        EXPECT_EQ(w->containsPoint(point), inside) << RecordingPainter::rectText(rect);
        EXPECT_EQ(w->containsMarginPoint(point), inside);
    }
    // The widget still has the empty rect of the last row.
    EXPECT_EQ(eval("w:containsPaddingPoint({x = 5, y = 5})"), "false");
}

TEST_F(UIWidgetTest, AnchorsNeedAnAnchorLayoutInTheParentAndLayoutsCannotBeNil)
{
    const UIWidgetPtr parent = make("parent");
    parent->setLayout(stdext::make_shared_object<UIVerticalLayout>(parent));
    make("child", parent);
    test::StdoutCapture log;
    run("child:addAnchor(1, 'parent', 1) child:centerIn('parent') child:fill('parent') child:removeAnchor(3) "
        "child:breakAnchors()");
    const std::string message = "cannot add anchors to widget 'child': the parent doesn't use anchors layout";
    // Five calls give four messages, so one of them stays quiet. The next two checks make sure
    // that centerIn and fill report under their own names.
    EXPECT_EQ(log.count(message), 4u) << log.text();
    EXPECT_EQ(log.count("UIWidget::centerIn"), 1u) << log.text();
    EXPECT_EQ(log.count("UIWidget::fill"), 1u) << log.text();
    EXPECT_EQ(eval("child:getAnchoredLayout()"), "nil");

    // pcall turns the error into return values, and select(2, ...) picks its message, which find
    // then searches.
    EXPECT_NE(eval("select(2, pcall(child.setLayout, child, nil))").find("attempt to set a nil layout to a widget"),
              std::string::npos);
    EXPECT_EQ(eval("child:getLayout()"), "nil");
}

TEST_F(UIWidgetTest, ARectUnderTheMouseAsksForTheHoveredWidgetAgain)
{
    // init has to come first, since the root widget is used right after it.
    g_ui.init();
    g_ui.getRootWidget()->setRect(Rect(0, 0, 200, 200));
    const UIWidgetPtr w = make("w", g_ui.getRootWidget());
    w->setRect(Rect(100, 100, 10, 10)); // the stub window's mouse sits at 0,0
    pumpDispatcher(2);
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr);
    // The mouse stays still; the widget moves under it, and that alone must start a new look.
    w->setRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(g_ui.getHoveredWidget(), nullptr) << "the look runs at the next turn";
    pumpDispatcher(2);
    EXPECT_EQ(g_ui.getHoveredWidget(), w);
    g_ui.terminate();
}
