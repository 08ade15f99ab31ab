/*
 * Feeds hand-made input events to the global UI manager and checks which widgets it marks as
 * pressed, hovered or dragged, and in what order the Lua handlers run. The fixture owns the
 * pointer: mouse() moves it and sends the matching event, while the manager reads the same
 * position through its source callback. Handlers add lines to a list that takeEvents hands over. A
 * handler that returns true takes the event, whereas one made by recorder lets it go on, so the
 * expected lists show both the order and who was left out.
 */
#include "uitestfixture.h"

#include <framework/ui/uimanager.h>

namespace {

Point s_mouse;

// The manager over a 200 x 200 root, with a pointer the test moves itself. Handlers made by
// recorder note the events; `accept` makes a handler that returns true.
class UIManagerTest : public UIWidgetTest
{
protected:
    void SetUp() override
    {
        UIWidgetTest::SetUp();
        // 500, 500 lies outside the 200 x 200 root, so no widget is under the pointer until a test
        // moves it.
        s_mouse = Point(500, 500);
        g_ui.setMousePositionSource([] { return s_mouse; });
        g_ui.init();
        root()->setRect(Rect(0, 0, 200, 200));
        g_lua.pushObject(root());
        g_lua.setGlobal("root");
        // The wrapper passes its arguments on unchanged, so a handler from accept writes the same
        // line as one from recorder and differs only in its result.
        run("function accept(name) local r = recorder(name) return function(...) r(...) return true end end");
    }

    void TearDown() override
    {
        // The manager goes first, while its pointer source and the base fixture are still there:
        // the reverse of SetUp.
        g_ui.terminate();
        g_ui.setMousePositionSource(nullptr);
        UIWidgetTest::TearDown();
    }

    static UIWidgetPtr root() { return g_ui.getRootWidget(); }

    // The default parent is looked up at each call, so it is the root of the manager now running.
    UIWidgetPtr widget(const std::string& id, const Rect& rect, const UIWidgetPtr& parent = root())
    {
        const UIWidgetPtr w = make(id, parent);
        w->setRect(rect);
        return w;
    }

    static void mouse(Fw::InputEventType type, const Point& pos, Fw::MouseButton button = Fw::MouseLeftButton)
    {
        InputEvent event;
        event.type = type;
        event.mouseButton = button;
        // The step is measured from the old pointer position, so s_mouse may change only after
        // this line; from 20, 20 to 23, 20 it is 3, 0. It changes before the event is sent, so
        // that the source and the event agree.
        event.mouseMoved = pos - s_mouse;
        event.mousePos = pos;
        s_mouse = pos;
        g_ui.inputEvent(event);
    }
};

} // namespace

TEST_F(UIManagerTest, PressAndReleaseInsideClickOnceAndOutsideNot)
{
    const UIWidgetPtr button = widget("button", Rect(10, 10, 50, 50));
    widget("other", Rect(100, 100, 50, 50));
    run("button.onClick = recorder('onClick') button.onMouseRelease = recorder('release') other.onMouseRelease = "
        "recorder('release')");
    mouse(Fw::MousePress, Point(20, 20));
    EXPECT_EQ(g_ui.getPressedWidget(), button);
    EXPECT_TRUE(button->isPressed());
    // A step of 3 pixels starts no drag, so the release inside still counts as a click.
    mouse(Fw::MouseMove, Point(23, 20));
    mouse(Fw::MouseRelease, Point(23, 20));
    EXPECT_EQ(takeEvents(), (Lines{"release button 23,20 1", "onClick button 23,20"}));
    EXPECT_FALSE(button->isPressed());

    mouse(Fw::MousePress, Point(20, 20));
    mouse(Fw::MouseRelease, Point(120, 120));
    EXPECT_EQ(takeEvents(), (Lines{"release button 120,120 1", "release other 120,120 1"}))
        << "the pressed widget sees the release first, and no click follows";

    // The right button is offered along the list but presses nothing.
    mouse(Fw::MousePress, Point(20, 20), Fw::MouseRightButton);
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
}

TEST_F(UIManagerTest, ASecondPressWithinTheDelayIsADoubleClick)
{
    widget("w", Rect(10, 10, 50, 50));
    run("w.onDoubleClick = accept('onDoubleClick') w.onMousePress = recorder('press')");
    mouse(Fw::MousePress, Point(20, 20));
    mouse(Fw::MouseRelease, Point(20, 20));
    // 150 is inside the double click delay. The press line comes from the first press; the second
    // is offered as a double click before onMousePress and is taken there.
    m_clock.advance(150);
    mouse(Fw::MousePress, Point(20, 20));
    EXPECT_EQ(takeEvents(), (Lines{"press w 20,20 1", "onDoubleClick w 20,20"}))
        << "a taken double click consumes the press";
}

TEST_F(UIManagerTest, DragStartsAtFourPixelsAndADropTakesTheRelease)
{
    const UIWidgetPtr item = widget("item", Rect(10, 10, 20, 20));
    widget("slot", Rect(100, 100, 50, 50));
    item->setDraggable(true);
    run("item.onDragEnter = accept('enter') item.onClick = recorder('click') slot.onDrop = accept('drop')"
        " slot.onMouseRelease = recorder('release') item.onDragLeave = accept('leave')");
    mouse(Fw::MousePress, Point(15, 15));
    // The distance counts from the press point: 18 - 15 = 3, then 19 - 15 = 4, although the last
    // step alone is 1. onDragEnter gets the position before the step that started the drag, 19 - 1
    // = 18; in the second half one step of 10 gives 25 - 10 = 15.
    mouse(Fw::MouseMove, Point(18, 15));
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr) << "3 pixels are not a drag";
    mouse(Fw::MouseMove, Point(19, 15));
    EXPECT_EQ(g_ui.getDraggingWidget(), item);
    EXPECT_TRUE(item->isDragging());
    mouse(Fw::MouseMove, Point(120, 120));
    mouse(Fw::MouseRelease, Point(120, 120));
    EXPECT_EQ(takeEvents(), (Lines{"enter item 18,15", "drop slot item 120,120", "leave item slot 120,120"}))
        << "onDragLeave true: no release offers and no click";
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_FALSE(item->isDragging());

    // onDragLeave false: the release is offered as usual and the click fires inside.
    run("item.onDragLeave = recorder('leave') item.onMouseRelease = recorder('release')");
    mouse(Fw::MousePress, Point(15, 15));
    mouse(Fw::MouseMove, Point(25, 15));
    // No widget takes a drop here, so onDragLeave gets nil. 25, 15 is still inside the item, which
    // covers 10 to 29, and the click needs that.
    mouse(Fw::MouseRelease, Point(25, 15));
    EXPECT_EQ(takeEvents(),
              (Lines{"enter item 15,15", "leave item nil 25,15", "release item 25,15 1", "click item 25,15"}));
}

TEST_F(UIManagerTest, HoverFollowsTheMouseAndTreeChangesCheckOncePerTurn)
{
    const UIWidgetPtr button = widget("button", Rect(10, 10, 50, 50));
    const UIWidgetPtr label = widget("label", Rect(10, 10, 50, 50));
    // The label was added later and covers the button. Being phantom keeps it from being hovered
    // or pressed, but its press handler is still offered the event first, and the button follows
    // because recorder does not take it.
    label->setPhantom(true);
    run("button.onHoverChange = recorder('hover') label.onMousePress = recorder('press') button.onMousePress = "
        "recorder('press')");
    mouse(Fw::MouseMove, Point(20, 20));
    EXPECT_EQ(g_ui.getHoveredWidget(), button) << "phantom widgets are never hovered";
    EXPECT_TRUE(button->isHovered());
    mouse(Fw::MousePress, Point(20, 20));
    EXPECT_EQ(g_ui.getPressedWidget(), button);
    EXPECT_EQ(takeEvents(), (Lines{"hover button true", "press label 20,20 1", "press button 20,20 1"}));

    // The pressed widget is dropped at once, while the hovered one stays until the dispatcher
    // runs, even though it is already destroyed.
    button->destroy();
    EXPECT_EQ(g_ui.getHoveredWidget(), button) << "the hover moves at the next turn";
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    // Both new widgets cover the resting pointer at 20, 20. One turn settles the removal and both
    // additions, and the last one added wins because it lies on top.
    const UIWidgetPtr later = widget("later", Rect(15, 15, 10, 10));
    widget("again", Rect(15, 15, 10, 10));
    pumpDispatcher(1);
    EXPECT_EQ(g_ui.getHoveredWidget()->getId(), "again");
}

TEST_F(UIManagerTest, AHiddenMouseReceiverLetsNothingBePressed)
{
    const UIWidgetPtr panel = widget("panel", Rect(0, 0, 50, 50));
    const UIWidgetPtr button = widget("button", Rect(10, 10, 20, 20), panel);
    // The widget to press is sought from the mouse receiver down, so while the panel is hidden its
    // button cannot be reached, although the point lies within both.
    panel->grabMouse();
    panel->hide();
    mouse(Fw::MousePress, Point(15, 15));
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_FALSE(button->isPressed());
    mouse(Fw::MouseRelease, Point(15, 15));

    panel->show();
    mouse(Fw::MousePress, Point(15, 15));
    EXPECT_EQ(g_ui.getPressedWidget(), button);
}

TEST_F(UIManagerTest, GrabsTakeMouseAndKeysButNotTheWheel)
{
    const UIWidgetPtr panel = widget("panel", Rect(0, 0, 50, 50));
    widget("outside", Rect(100, 100, 50, 50));
    const UIWidgetPtr editor = widget("editor", Rect(0, 0, 10, 10), panel);
    EXPECT_FALSE(g_ui.isMouseGrabbed());
    panel->grabMouse();
    panel->grabKeyboard();
    EXPECT_EQ(eval("g_ui.isMouseGrabbed() and g_ui.isKeyboardGrabbed()"), "true");
    run("panel.onMousePress = recorder('press') outside.onMousePress = recorder('press')"
        " outside.onMouseWheel = recorder('wheel') panel.onKeyDown = recorder('key')");
    // The point is outside the panel, so the grab alone brings the press there. Nothing in the
    // panel lies under the pointer, so no widget becomes pressed.
    mouse(Fw::MousePress, Point(120, 120));
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    // The wheel goes by pointer position and so reaches a widget that the grab shuts out of
    // presses. Wheel and key events are built by hand because mouse() does not fill in their
    // fields.
    InputEvent wheel;
    wheel.type = Fw::MouseWheel;
    wheel.mousePos = Point(120, 120);
    wheel.wheelDirection = Fw::MouseWheelUp;
    g_ui.inputEvent(wheel);
    InputEvent key;
    key.type = Fw::KeyDown;
    key.keyCode = Fw::KeyB;
    g_ui.inputEvent(key);
    EXPECT_EQ(takeEvents(), (Lines{"press panel 120,120 1", "wheel outside 120,120 1", "key panel 66 0"}));

    // Destroying the panel takes its child editor along and gives back both grabs without a
    // dispatcher turn.
    panel->destroy();
    EXPECT_EQ(g_ui.getKeyboardReceiver(), root()) << "a destroyed receiver gives the keys back at once";
    EXPECT_FALSE(g_ui.isMouseGrabbed());
    EXPECT_TRUE(editor->isDestroyed());
}
