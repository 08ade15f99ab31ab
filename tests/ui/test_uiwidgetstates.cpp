/*
 * Checks the states a widget derives from its place among its siblings, from its ancestors and
 * from the focus, and how focus and input grabs move between widgets. Setters and focus calls are
 * made from C++ or from Lua, and the outcome is read from the getters and from the events that Lua
 * handlers append to a shared table. Taking the events clears them, so a test takes them between
 * steps to tie the lines to the call that caused them.
 */
#include "uitestfixture.h"

#include <framework/ui/uimanager.h>
#include <tests/support/stdoutcapture.h>

namespace {

// A parent "p" with children w1, w2 and w3 whose focus events are recorded.
class UIWidgetFocusTest : public UIWidgetTest
{
protected:
    // The base set-up has to run first, since it opens the Lua state and defines recorder; the
    // loop then finds the widgets by the globals that make registers for their ids.
    void SetUp() override
    {
        UIWidgetTest::SetUp();
        p = make("p");
        w1 = make("w1", p);
        w2 = make("w2", p);
        w3 = make("w3", p);
        run("for _, w in ipairs({p, w1, w2, w3}) do "
            "w.onFocusChange = recorder('onFocusChange') w.onChildFocusChange = recorder('onChildFocusChange') end");
    }

    UIWidgetPtr p, w1, w2, w3;
};

} // namespace

TEST_F(UIWidgetTest, PositionStatesFollowThePlaceAmongTheChildren)
{
    const UIWidgetPtr p = make("p");
    const UIWidgetPtr only = make("only", p);
    EXPECT_EQ(eval("only:isFirst() and only:isLast() and not only:isMiddle() and only:isAlternate()"), "true");
    make("second", p);
    make("third", p);
    // With three children, the places 1 and 3 count as alternate and 2 does not; only the one
    // between the ends is middle. A widget without a parent has none of these states.
    const std::pair<std::string, std::string> cases[] = {
        {"only:isFirst() and not only:isLast() and only:isAlternate()", "true"},
        {"second:isMiddle() and not second:isAlternate() and not second:isFirst()", "true"},
        {"third:isLast() and third:isAlternate() and not third:isMiddle()", "true"},
        {"p:isFirst() or p:isLast() or p:isMiddle() or p:isAlternate() or p:isFocused()", "false"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(UIWidgetTest, DisabledAndHiddenComeFromEveryAncestor)
{
    const UIWidgetPtr grandparent = make("grandparent");
    const UIWidgetPtr parent = make("parent", grandparent);
    const UIWidgetPtr child = make("child", parent);
    run("child.onVisibilityChange = recorder('onVisibilityChange')");

    grandparent->disable();
    EXPECT_EQ(eval("child:isDisabled() and not child:isEnabled() and child:isExplicitlyEnabled()"), "true");
    EXPECT_TRUE(parent->isDisabled());
    grandparent->enable();
    EXPECT_EQ(eval("child:isEnabled() or parent:isDisabled()"), "true");
    EXPECT_FALSE(parent->isDisabled());

    grandparent->hide();
    EXPECT_EQ(eval("child:isHidden() and not child:isVisible() and child:isExplicitlyVisible()"), "true");
    grandparent->show();
    EXPECT_FALSE(child->isHidden());
    EXPECT_EQ(takeEvents(), (Lines{"onVisibilityChange child false", "onVisibilityChange child true"}));

    // The root is active when it is enabled; a child only while it holds its parent's focus.
    grandparent->updateState(Fw::ActiveState);
    EXPECT_TRUE(grandparent->isActive());
    child->focus();
    EXPECT_FALSE(child->isActive()); // the parent does not hold the grandparent's focus
    // This closes the chain from the root, so the child becomes active without a call of its own.
    parent->focus();
    EXPECT_TRUE(parent->isActive());
    EXPECT_TRUE(child->isActive());
    grandparent->setEnabled(false);
    EXPECT_FALSE(child->isActive());
}

TEST_F(UIWidgetTest, SetStateRunsOnlyOnChangesAndIgnoresTheUnknownState)
{
    const UIWidgetPtr w = make("w");
    run("w.onCheckChange = recorder('onCheckChange')");
    EXPECT_FALSE(w->setState(Fw::InvalidState, true));
    EXPECT_FALSE(w->hasState(Fw::InvalidState));
    EXPECT_TRUE(w->setState(Fw::OnState, true));
    EXPECT_FALSE(w->setState(Fw::OnState, true));
    // Of the four setChecked calls the first and third repeat the current value, so just the
    // second and fourth raise an event.
    run("w:setOn(false) w:setChecked(false) w:setChecked(true) w:setChecked(true) w:setChecked(false)");
    EXPECT_EQ(takeEvents(), (Lines{"onCheckChange w true", "onCheckChange w false"}));
    EXPECT_EQ(w->getStates(), 0);
    // Checked and on are set only by their setters.
    w->setState(Fw::CheckedState, true);
    w->updateState(Fw::CheckedState);
    w->updateAllStates();
    EXPECT_TRUE(w->isChecked());
}

TEST_F(UIWidgetFocusTest, FocusGoesToTheNewChildBeforeItLeavesTheOldOne)
{
    // The numbers are the focus reasons: focus() passes 2 here and Fw::KeyboardFocusReason is 1.
    // The parent's event names the new child, then the old one, with nil for none.
    w1->focus();
    EXPECT_EQ(takeEvents(), (Lines{"onFocusChange w1 true 2", "onChildFocusChange p w1 nil 2"}));
    p->focusChild(w2, Fw::KeyboardFocusReason);
    EXPECT_EQ(takeEvents(),
              (Lines{"onFocusChange w2 true 1", "onFocusChange w1 false 1", "onChildFocusChange p w2 w1 1"}));
    EXPECT_EQ(w1->getLastFocusReason(), Fw::KeyboardFocusReason);
    EXPECT_EQ(w2->getLastFocusReason(), Fw::KeyboardFocusReason);
    EXPECT_TRUE(w2->isFocused());
    EXPECT_FALSE(w1->isFocused());

    // The focused child again: nothing; none: the old one loses the focus.
    w2->focus();
    EXPECT_EQ(takeEvents(), Lines{});
    run("p:focusChild(nil, 7)");
    EXPECT_EQ(takeEvents(), (Lines{"onFocusChange w2 false 7", "onChildFocusChange p nil w2 7"}));
    EXPECT_EQ(w2->getLastFocusReason(), 7);

    test::StdoutCapture log;
    const UIWidgetPtr stranger = make("stranger");
    p->focusChild(stranger, Fw::ActiveFocusReason);
    EXPECT_EQ(log.count("attempt to focus an unknown child in a UIWidget"), 1u);
    EXPECT_EQ(p->getFocusedChild(), nullptr);
    EXPECT_EQ(takeEvents(), Lines{});
}

TEST_F(UIWidgetFocusTest, NextAndPreviousChildSkipTheIneligibleAndWrapOnlyWithRotation)
{
    struct Case
    {
        const char* focused;
        bool next;
        bool rotate;
        const char* expected;
    };
    // w3 is disabled in every case.
    const Case cases[] = {
        {"w2", true, true, "w1"},   {"w2", true, false, "w2"},    {"none", true, false, "w1"},
        {"none", true, true, "w1"}, {"w1", false, true, "w2"},    {"w1", false, false, "w1"},
        {"w2", false, false, "w1"}, {"none", false, false, "w2"}, {"none", false, true, "w2"},
    };
    w3->disable();
    for(const Case& c : cases) {
        // Each case sets its own starting point, because the one before it may have moved the
        // focus. With w3 skipped, going on from w2 wraps to w1 or, without rotation, stays at w2;
        // going back from no focus starts at the end and finds w2.
        p->focusChild(c.focused == std::string("none") ? nullptr : p->getChildById(c.focused), Fw::ActiveFocusReason);
        if(c.next)
            p->focusNextChild(Fw::KeyboardFocusReason, c.rotate);
        else
            p->focusPreviousChild(Fw::KeyboardFocusReason, c.rotate);
        ASSERT_NE(p->getFocusedChild(), nullptr) << c.focused << c.next << c.rotate;
        EXPECT_EQ(p->getFocusedChild()->getId(), c.expected)
            << c.focused << " next " << c.next << " rotate " << c.rotate;
    }
    // Unfocusable and hidden children are not eligible either.
    w3->enable();
    w1->setFocusable(false);
    w3->hide();
    // w2 is now the one eligible child, so even with rotation the search leaves the focus there.
    p->focusChild(w2, Fw::ActiveFocusReason);
    p->focusNextChild(Fw::KeyboardFocusReason, true);
    EXPECT_EQ(p->getFocusedChild(), w2);
}

TEST_F(UIWidgetFocusTest, HidingOrUnfocusingTheFocusedChildPassesTheFocusBack)
{
    w2->focus();
    takeEvents();
    w2->hide();
    EXPECT_EQ(takeEvents(),
              (Lines{"onFocusChange w1 true 2", "onFocusChange w2 false 2", "onChildFocusChange p w1 w2 2"}));

    w1->setFocusable(false);
    EXPECT_EQ(p->getFocusedChild(), w3); // wrapping round past the hidden w2
    // Becoming focusable takes the focus only from a parent without one.
    w1->setFocusable(true);
    EXPECT_EQ(p->getFocusedChild(), w3);
    p->focusChild(nullptr, Fw::ActiveFocusReason);
    // Switched off first so that the next line is a real change; p has no focused child by then,
    // so w1 takes the focus although w3 is eligible too.
    w1->setFocusable(false);
    w1->setFocusable(true);
    EXPECT_EQ(p->getFocusedChild(), w1);

    // The only child keeps the focus when hidden.
    const UIWidgetPtr q = make("q");
    const UIWidgetPtr only = make("only", q);
    only->focus();
    only->hide();
    EXPECT_EQ(q->getFocusedChild(), only);
}

TEST_F(UIWidgetFocusTest, RemovingTheFocusedChildFocusesTheLastEligibleOneUnlessThePolicyIsNone)
{
    w2->focus();
    // Hiding w2 would have passed the focus to w1; removal searches anew and reaches w3.
    p->removeChild(w2);
    EXPECT_FALSE(w2->isFocused());
    EXPECT_EQ(p->getFocusedChild(), w3) << "the search starts from no focused child, at the end";

    // w1 is still eligible when w3 goes, so it is the policy that leaves p without a focused
    // child.
    p->setAutoFocusPolicy(Fw::AutoFocusNone);
    p->removeChild(w3);
    EXPECT_EQ(p->getFocusedChild(), nullptr);
}

TEST_F(UIWidgetFocusTest, RecursiveFocusTakesTheChainUpToTheRoot)
{
    const UIWidgetPtr root = make("root");
    root->addChild(p);
    const UIWidgetPtr leaf = make("leaf", w3);
    // One call sets the focused child at three levels: leaf in w3, w3 in p and p in root.
    leaf->recursiveFocus(Fw::MouseFocusReason);
    EXPECT_EQ(w3->getFocusedChild(), leaf);
    EXPECT_EQ(p->getFocusedChild(), w3);
    EXPECT_EQ(root->getFocusedChild(), p);
    root->updateState(Fw::ActiveState);
    EXPECT_TRUE(leaf->isActive());
    EXPECT_EQ(leaf->getLastFocusReason(), Fw::MouseFocusReason);
}

TEST_F(UIWidgetTest, GrabsMakeTheWidgetTheReceiverUntilItLetsGo)
{
    // This fixture does not start the UI manager, so the test starts and ends it itself, before
    // the tear-down closes the Lua state.
    g_ui.init();
    const UIWidgetPtr root = g_ui.getRootWidget();
    EXPECT_EQ(root->getId(), "root");
    const UIWidgetPtr w = make("w", root);
    const UIWidgetPtr other = make("other", root);
    // The ungrab calls of other must have no effect, because w holds both grabs.
    run("w:grabMouse() w:grabKeyboard() other:ungrabMouse() other:ungrabKeyboard()");
    EXPECT_EQ(g_ui.getMouseReceiver(), w);
    EXPECT_EQ(g_ui.getKeyboardReceiver(), w);
    run("w:ungrabMouse() w:ungrabKeyboard()");
    EXPECT_EQ(g_ui.getMouseReceiver(), root);
    EXPECT_EQ(g_ui.getKeyboardReceiver(), root);
    // Ending the manager destroys the root's children; the pointer held here still keeps w
    // readable, and the tear-down skips widgets already destroyed.
    g_ui.terminate();
    EXPECT_TRUE(w->isDestroyed());
}
