/*
 * Builds small widget trees, gives the parent a layout and compares the children's rectangles with
 * numbers worked out by hand. The trees come from the fixture's make, and the Lua snippets reach a
 * widget under its id. Setters and addAnchor often show their effect at once, so rectangles are
 * read right after them; work a layout puts off is seen once pumpDispatcher has run a turn. A
 * rectangle is x, y, width, height, and bottom() is the last row inside it, so a box at 0 with
 * height 100 ends at 99.
 */
#include "uitestfixture.h"

#include <framework/core/eventdispatcher.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uigridlayout.h>
#include <framework/ui/uihorizontallayout.h>
#include <framework/ui/uiverticallayout.h>
#include <tests/support/stdoutcapture.h>

namespace {

template<class L>
stdext::shared_object_ptr<L> install(const UIWidgetPtr& parent)
{
    // The layout learns its parent here, but the parent does not use it before setLayout. The
    // concrete type is returned so that a test can reach the class's own setters.
    const auto layout = stdext::make_shared_object<L>(parent);
    parent->setLayout(layout);
    return layout;
}

} // namespace

TEST_F(UIWidgetTest, LayoutUpdatesAreDeferredWhileRunningAndHeldOffByTheCounter)
{
    const UIWidgetPtr p = make("p");
    const auto layout = install<UIVerticalLayout>(p);
    // The handler asks again on its first run alone; without that check each deferred update would
    // request another, and the count would grow with the turns pumped.
    run("count = 0 p.onLayoutUpdate = function(self) count = count + 1 if count == 1 then self:getLayout():update() "
        "self:getLayout():update() end end");
    layout->update();
    EXPECT_EQ(eval("count"), "1");
    pumpDispatcher(1);
    EXPECT_EQ(eval("count"), "2") << "two requests from inside the update give one deferred update";

    run("p.onLayoutUpdate = function() count = count + 1 end count = 0");
    layout->disableUpdates();
    // Disabling counts: two calls need two enables, so the layout is still off after the first.
    // The third enable finds the counter at 0 and must leave it there, since from -1 the last
    // disable would only reach 0 and updates would stay on.
    layout->disableUpdates();
    layout->update();
    layout->updateLater();
    layout->enableUpdates();
    EXPECT_TRUE(layout->isUpdateDisabled());
    layout->enableUpdates();
    layout->enableUpdates();
    EXPECT_FALSE(layout->isUpdateDisabled());
    pumpDispatcher(2);
    EXPECT_EQ(eval("count"), "0") << "disabled updates are dropped, and enabling does not catch up";
    layout->disableUpdates();
    EXPECT_TRUE(layout->isUpdateDisabled()) << "the counter never went below 0";
}

TEST_F(UIWidgetTest, VerticalLayoutStacksVisibleChildrenAndFitsThem)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 10, 100, 200));
    p->setPaddingBottom(3);
    const auto layout = install<UIVerticalLayout>(p);
    const UIWidgetPtr a = make("a", p), hidden = make("hidden", p), b = make("b", p);
    a->setHeight(20);
    b->setHeight(30);
    hidden->hide();
    // The odd rectangle shows that the layout leaves a hidden child alone, and b's y of 10 + 20 +
    // 2 = 32 shows that it costs no spacing either.
    hidden->setRect(Rect(1, 1, 5, 5));
    layout->setSpacing(2);
    layout->setFitChildren(true);
    EXPECT_EQ(a->getRect(), Rect(0, 10, 100, 20));
    EXPECT_EQ(b->getRect(), Rect(0, 32, 100, 30));
    EXPECT_EQ(hidden->getRect(), Rect(1, 1, 5, 5));
    // The children are placed at once, while the parent's fitted height is read after the
    // dispatcher has run. It is 20 + 2 + 30 plus the bottom padding.
    pumpDispatcher(2);
    EXPECT_EQ(p->getHeight(), 52 + 3);

    // Aligned bottom, the spacing still separates the children.
    layout->setFitChildren(false);
    layout->setAlignBottom(true);
    // p keeps its fitted height of 55, so it spans 10 to 64 and its padding rect ends at 61. b
    // then covers 31 to 60 and a covers 9 to 28.
    const int bottom = p->getPaddingRect().bottom();
    EXPECT_EQ(b->getRect().bottom(), bottom - 1);
    EXPECT_EQ(a->getRect().bottom(), b->getRect().top() - 2 - 1);
}

TEST_F(UIWidgetTest, BoxLayoutsPlaceFixedSizeChildrenAcrossTheAxis)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 50));
    const auto vertical = install<UIVerticalLayout>(p);
    const UIWidgetPtr c = make("c", p);
    c->setFixedSize(true);
    c->setSize(Size(40, 10));
    // Right alignment gives the centred x, (100 - 40) / 2 = 30. At width 140 the same sum is -20,
    // which is raised to the left edge.
    c->setTextAlign(Fw::AlignRight);
    vertical->update();
    EXPECT_EQ(c->getX(), 30) << "a right alignment is centred";
    c->setWidth(140);
    vertical->update();
    EXPECT_EQ(c->getX(), 0) << "never left of the padding rect";
    c->setMarginLeft(7);
    c->setTextAlign(Fw::AlignLeft);
    vertical->update();
    EXPECT_EQ(c->getX(), 7);

    const auto horizontal = install<UIHorizontalLayout>(p);
    c->setMarginLeft(0);
    c->setSize(Size(10, 20));
    c->setMarginBottom(5);
    c->setTextAlign(Fw::AlignBottom);
    horizontal->update();
    // 49 is the parent's last row; less the margin and one more row this gives 43, so the child
    // starts at 24.
    EXPECT_EQ(c->getRect().bottom(), 49 - 5 - 1);
    c->setTextAlign(Fw::AlignTop);
    horizontal->update();
    EXPECT_EQ(c->getY(), 0);
}

TEST_F(UIWidgetTest, GridLayoutCellsFlowAndLineLimit)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 300));
    const auto grid = install<UIGridLayout>(p);
    std::vector<UIWidgetPtr> kids;
    for(int i = 0; i < 7; ++i)
        kids.push_back(make("k" + std::to_string(i), p));
    // A margin shrinks the child inside its cell. The second 16 x 16 cell starts at y 16, so the
    // child is at 2, 18 and 16 - 2 * 2 = 12 wide.
    kids[1]->setMargin(2);
    grid->update();
    EXPECT_EQ(kids[0]->getRect(), Rect(0, 0, 16, 16));
    EXPECT_EQ(kids[1]->getRect(), Rect(2, 18, 12, 12));

    grid->setCellSize(Size(30, 30));
    grid->setCellSpacing(5);
    grid->setFlow(true);
    EXPECT_EQ(grid->getNumColumns(), 3);
    EXPECT_EQ(grid->getNumLines(), 3);
    EXPECT_EQ(kids[4]->getPosition(), Point(35, 35));

    grid->setCellSpacing(-30); // the divisor becomes 0: one column, the counts stay
    EXPECT_EQ(grid->getNumColumns(), 3);
    EXPECT_EQ(kids[2]->getPosition(), Point(0, 0)) << "with spacing -30 every line starts at the top";

    grid->setFlow(false);
    grid->setCellSpacing(0);
    grid->setNumColumns(3);
    grid->setNumLines(2);
    kids[6]->setRect(Rect(500, 500, 1, 1));
    kids[0]->hide();
    grid->update();
    EXPECT_EQ(kids[1]->getPosition(), Point(2, 2)) << "hidden children leave no gap";
    EXPECT_EQ(kids[6]->getPosition(), Point(60, 30)) << "the sixth visible child is the last placed";
    kids[0]->show();
    grid->update();
    EXPECT_EQ(kids[6]->getPosition(), Point(60, 30)) << "beyond two lines the rectangle is kept";
}

TEST_F(UIWidgetTest, AnchorLayoutFollowsParentAndSiblings)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr a = make("a", p), b = make("b", p);
    ASSERT_TRUE(p->getLayout() && p->getLayout()->isUIAnchorLayout()) << "the first child brings an anchor layout";
    a->setSize(Size(10, 10));
    a->centerIn("parent");
    EXPECT_EQ(a->getPosition(), Point(45, 45));

    b->setSize(Size(5, 5));
    b->setMarginTop(1);
    b->setMarginBottom(2);
    b->addAnchor(Fw::AnchorBottom, "parent", Fw::AnchorBottom);
    // Opposite anchors also set the height: the parent's rows 0 to 99 less the margins 1 and 2
    // give 1 to 97, overriding the 5 set before.
    b->addAnchor(Fw::AnchorTop, "parent", Fw::AnchorTop);
    EXPECT_EQ(b->getRect().top(), 1);
    EXPECT_EQ(b->getRect().bottom(), 97);
    b->addAnchor(Fw::AnchorLeft, "prev", Fw::AnchorRight);
    // prev is a, whose last column is 45 + 10 - 1 = 54. b starts on that column, not beside it.
    EXPECT_EQ(b->getX(), 54);

    // The offset is subtracted from positions anchored to the parent: 45 - 30 = 15 and 1 - 30 =
    // -29.
    p->setVirtualOffset(Point(0, 30));
    p->getLayout()->update();
    EXPECT_EQ(a->getY(), 15);
    EXPECT_EQ(b->getRect().top(), -29);

    a->addAnchor(Fw::AnchorLeft, "prev", Fw::AnchorRight); // a is first: no hooked widget
    EXPECT_EQ(a->getX(), 45);
}

TEST_F(UIWidgetTest, SetLayoutMovesTheChildrenToANewLayoutAndKeepsTheSameOne)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr a = make("a", p), b = make("b", p);
    // Held here so that the old layout outlives its replacement and can still be queried and
    // updated.
    const auto anchors = stdext::static_pointer_cast<UIAnchorLayout>(p->getLayout());
    a->setSize(Size(10, 10));
    b->setHeight(20);
    a->centerIn("parent");

    // Setting the current layout again must not detach it, or its parent and the anchors just made
    // would be lost. The centring at the new size, (200 - 10) / 2 = 95, shows that they still
    // work.
    p->setLayout(anchors);
    EXPECT_EQ(p->getLayout(), anchors);
    EXPECT_EQ(anchors->getParentWidget(), p) << "the widget's own layout stays attached";
    EXPECT_TRUE(anchors->hasAnchors(a));
    p->setSize(Size(200, 200));
    anchors->update();
    EXPECT_EQ(a->getPosition(), Point(95, 95));

    const auto vertical = install<UIVerticalLayout>(p);
    EXPECT_EQ(p->getLayout(), vertical);
    EXPECT_EQ(vertical->getParentWidget(), p);
    EXPECT_FALSE(anchors->getParentWidget());
    EXPECT_FALSE(anchors->hasAnchors(a)) << "the old layout let the children go";
    vertical->update();
    // The vertical layout stretches both children to the full width and keeps their heights, so b
    // starts at 10.
    EXPECT_EQ(a->getRect(), Rect(0, 0, 200, 10));
    EXPECT_EQ(b->getRect(), Rect(0, 10, 200, 20));
    anchors->update();
    EXPECT_EQ(a->getRect(), Rect(0, 0, 200, 10)) << "the old layout places nothing";
}

// Cycles end at any depth: a hooked to b, b and c hooked to each other.
TEST_F(UIWidgetTest, AnchorCyclesAreLoggedWithoutRecursingForever)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr a = make("a", p), b = make("b", p), c = make("c", p);
    for(const UIWidgetPtr& w : {a, b, c})
        w->setSize(Size(10, 10));
    // Anchors take effect as they are added, so the capture has to start before the first one. a
    // is outside the loop and runs into it through b; a check against the starting widget alone
    // would circle between b and c forever.
    test::StdoutCapture log;
    a->addAnchor(Fw::AnchorLeft, "b", Fw::AnchorRight);
    b->addAnchor(Fw::AnchorLeft, "c", Fw::AnchorRight);
    c->addAnchor(Fw::AnchorLeft, "b", Fw::AnchorRight);
    p->getLayout()->update();
    EXPECT_NE(log.text().find("is recursively anchored to itself, please fix this"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("of parent widget 'p'"), std::string::npos);
}

TEST_F(UIWidgetTest, LayoutLuaNames)
{
    make("p");
    run("l = UIGridLayout.create(p) l:setCellWidth(20) v = UIVerticalLayout.create(p)");
    EXPECT_EQ(eval("l:getCellSize().width"), "20");
    EXPECT_EQ(eval("l:isUIGridLayout() and not l:isUIBoxLayout()"), "true");
    EXPECT_EQ(eval("v:isUIBoxLayout() and v:isUIVerticalLayout() and v:getParentWidget() == p"), "true");
    // p has no child yet, so the default anchor layout is not there either.
    EXPECT_EQ(eval("p:getLayout()"), "nil") << "create does not install the layout";
}
