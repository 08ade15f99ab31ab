/*
 * Checks how a widget keeps its list of children: inserting, moving, adding, locking and
 * destroying them, and collecting them for positions, mouse events and keys. Trees are built with
 * the fixture's make, which also adds a widget to the parent it is given, and their order is
 * compared as a string of ids. Calls that must be refused are checked by counting messages in
 * captured output; destroy, layout and key handling are checked through Lua handlers.
 */
#include "uitestfixture.h"

#include <framework/ui/uilayout.h>
#include <framework/ui/uimanager.h>
#include <tests/support/stdoutcapture.h>

namespace {

std::string ids(const UIWidgetList& list)
{
    std::string text;
    for(const UIWidgetPtr& widget : list)
        text += (text.empty() ? "" : " ") + widget->getId();
    return text;
}

} // namespace

TEST_F(UIWidgetTest, InsertChildCountsFromTheEndOrFromOneAndClamps)
{
    // Positive indices count places from 1, so 3 puts n before c; 0 appends and negative ones
    // count back from there, so -1 lands before c too. An index out of range goes to the nearer
    // end.
    const struct
    {
        int index;
        std::string order;
    } cases[] = {
        {1, "n a b c"},  {0, "a b c n"},    {4, "a b c n"},   {3, "a b n c"},
        {-1, "a b n c"}, {-100, "n a b c"}, {100, "a b c n"},
    };
    for(const auto& c : cases) {
        const UIWidgetPtr p = make("p");
        make("a", p);
        make("b", p);
        make("c", p);
        p->insertChild(c.index, make("n"));
        EXPECT_EQ(ids(p->getChildren()), c.order) << c.index;
    }
}

TEST_F(UIWidgetTest, MoveAndReorderRefuseUnknownChildrenAndBadIndices)
{
    const UIWidgetPtr p = make("p"), a = make("a", p), b = make("b", p), c = make("c", p), stray = make("stray");
    test::StdoutCapture log;
    // Unlike insertChild, moving does not clamp: with three children 0 and 4 are logged and leave
    // the order alone.
    p->moveChildToIndex(a, 0);
    p->moveChildToIndex(a, 4);
    EXPECT_EQ(log.count("moving a to index 0 on p"), 1u) << log.text();
    EXPECT_EQ(log.count("moving a to index 4 on p"), 1u);
    p->moveChildToIndex(a, 3);
    EXPECT_EQ(ids(p->getChildren()), "b c a");
    p->lowerChild(a);
    p->raiseChild(b);
    EXPECT_EQ(ids(p->getChildren()), "a c b");
    p->raiseChild(stray);
    p->removeChild(stray);
    p->addChild(a);
    p->addChild(nullptr);
    EXPECT_EQ(log.count("cannot find child"), 1u);
    EXPECT_EQ(log.count("attempt to remove an unknown child from a UIWidget"), 1u);
    EXPECT_EQ(log.count("attempt to add a child again into a UIWidget"), 1u);
    EXPECT_EQ(log.count("attempt to add a null child into a UIWidget"), 1u);

    // Adding a child of another parent moves it.
    const UIWidgetPtr q = make("q");
    q->addChild(c);
    EXPECT_EQ(ids(p->getChildren()), "a b");
    EXPECT_EQ(c->getParent(), q);
}

TEST_F(UIWidgetTest, NestedLocksAndTheirUnlocking)
{
    const UIWidgetPtr p = make("p"), a = make("a", p), b = make("b", p), c = make("c", p), d = make("d", p);
    // Disabled by hand, to show that the last unlock enables it as well and does not bring back
    // its earlier state.
    d->setEnabled(false);
    p->lockChild(a);
    p->lockChild(b);
    p->lockChild(b);
    EXPECT_TRUE(b->isExplicitlyEnabled());
    EXPECT_FALSE(a->isExplicitlyEnabled());
    // The earlier lock of a comes back into force: a is enabled, the rest are disabled, and a
    // holds the focus.
    p->unlockChild(b);
    EXPECT_TRUE(a->isExplicitlyEnabled());
    EXPECT_FALSE(b->isExplicitlyEnabled());
    EXPECT_FALSE(c->isExplicitlyEnabled());
    EXPECT_EQ(p->getFocusedChild(), a);
    EXPECT_FALSE(p->isChildLocked(b)) << "a second lock of b was not stacked";
    p->unlockChild(a);
    for(const UIWidgetPtr& w : {a, b, c, d})
        EXPECT_TRUE(w->isExplicitlyEnabled()) << w->getId() << ": the last unlock enables every child";
}

TEST_F(UIWidgetTest, DestroyRaisesOnDestroyDeepestFirstAndTwiceOnASecondDestroy)
{
    const UIWidgetPtr p = make("p"), a = make("a", p), a1 = make("a1", a), b = make("b", p);
    run("for _, w in ipairs({p, a, a1, b}) do w.onDestroy = recorder('onDestroy') w.note = 1 end");
    p->destroy();
    EXPECT_EQ(takeEvents(), (Lines{"onDestroy a1", "onDestroy a", "onDestroy b", "onDestroy p"}));
    for(const UIWidgetPtr& w : {a, a1, b}) {
        EXPECT_TRUE(w->isDestroyed());
        EXPECT_FALSE(w->getParent());
        EXPECT_FALSE(w->hasChildren());
    }
    EXPECT_EQ(eval("a.note"), "nil") << "the fields scripts stored are released";
    test::StdoutCapture log;
    // The first destroy released the fields, handlers included, so the handler is set again to see
    // that the event comes a second time despite the logged message.
    run("p.onDestroy = recorder('onDestroy')");
    p->destroy();
    EXPECT_EQ(log.count("attempt to destroy widget 'p' two times"), 1u);
    EXPECT_EQ(takeEvents(), Lines{"onDestroy p"});
}

TEST_F(UIWidgetTest, DestroyChildrenKeepsTheLayoutEnabledWithoutUpdating)
{
    const UIWidgetPtr p = make("p"), a = make("a", p);
    make("b", p);
    // Counting starts once the children are in place, so only updates caused by destroyChildren
    // would show.
    run("count = 0 p.onLayoutUpdate = function() count = count + 1 end");
    p->destroyChildren();
    EXPECT_FALSE(p->getLayout()->isUpdateDisabled());
    EXPECT_EQ(eval("count"), "0");
    EXPECT_FALSE(p->hasChildren());
    EXPECT_TRUE(a->isDestroyed());
}

TEST_F(UIWidgetTest, CollectorsByPositionListPhantomsAndDeepestFirst)
{
    const UIWidgetPtr p = make("p"), low = make("low", p), high = make("high", p), inner = make("inner", high);
    p->setRect(Rect(0, 0, 100, 100));
    for(const UIWidgetPtr& w : {low, high, inner})
        w->setRect(Rect(10, 10, 20, 20));
    // This list runs from the top down, the last child being on top; the one below runs in child
    // order. Both put a widget after its descendants.
    EXPECT_EQ(ids(p->recursiveGetChildrenByPos(Point(15, 15))), "inner high low");
    EXPECT_EQ(ids(p->recursiveGetChildren()), "low inner high");

    UIWidgetList list;
    p->propagateOnMouseEvent(Point(15, 15), list);
    EXPECT_EQ(ids(list), "inner high p");
    high->setPhantom(true);
    inner->setPhantom(true);
    list.clear();
    p->propagateOnMouseEvent(Point(15, 15), list);
    EXPECT_EQ(ids(list), "inner high low p") << "phantom branches let the search go on beneath";
}

TEST_F(UIWidgetTest, KeysTravelDownTheFocusChainWithAutoRepeatDelay)
{
    const UIWidgetPtr p = make("p"), a = make("a", p), a1 = make("a1", a);
    make("b", p);
    p->focusChild(a, Fw::ActiveFocusReason);
    a->focusChild(a1, Fw::ActiveFocusReason);
    run("for _, w in ipairs({p, a, a1, b}) do w.onKeyPress = recorder('onKeyPress') w.onKeyDown = "
        "recorder('onKeyDown') end");
    // The press at 200 ticks falls within the repeat delay and raises nothing; the one at 500
    // reaches the chain again. b has a recorder too but is not on the focus chain, so it stays
    // silent.
    for(const int ticks : {0, 200, 500})
        p->propagateOnKeyPress(Fw::KeyA, 0, ticks);
    EXPECT_EQ(takeEvents(), (Lines{"onKeyPress a1 65 0 0", "onKeyPress a 65 0 0", "onKeyPress p 65 0 0",
                                   "onKeyPress a1 65 0 500", "onKeyPress a 65 0 500", "onKeyPress p 65 0 500"}));
    run("a.onKeyDown = function() return true end");
    EXPECT_TRUE(p->propagateOnKeyDown(Fw::KeyA, 0));
    EXPECT_EQ(takeEvents(), Lines{"onKeyDown a1 65 0"}) << "a took it, so p never sees it";
}
