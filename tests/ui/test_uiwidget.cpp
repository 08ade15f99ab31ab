/*
 * Checks a widget's defaults, events, child lookups and accessors, partly through C++ calls and
 * partly through Lua. Most tests hold a table that pairs a Lua expression with the text eval must
 * give, and one loop runs it and names the failing expression. A widget built with make can be
 * used from Lua under its id. Handlers built with recorder queue one line per event, and
 * takeEvents hands over the queued lines and leaves the queue empty for the next step. Time moves
 * only when a test advances m_clock, so click gaps are exact.
 */
#include "uitestfixture.h"

TEST_F(UIWidgetTest, CreatedFromLuaWithItsDefaultsAndNumberedIds)
{
    // The arguments given to create change nothing: a still gets a generated id, and its text and
    // style name stay empty.
    run("a = UIWidget.create('ignored', 5) b = UIWidget.create()");
    // The number depends on how many widgets were numbered before, so it is read rather than
    // assumed. The capture leaves just the digits; an id of another form would give "nil" and make
    // stoi throw.
    const int first = std::stoi(eval("a:getId():match('^widget(%d+)$')"));
    EXPECT_EQ(eval("b:getId()"), "widget" + std::to_string(first + 1));

    // Results are compared as text, so one row can join several numbers. Flags that must all be
    // true are joined with "and", flags that must all be false with "or"; a failing row therefore
    // doesn't say which flag was wrong.
    const std::pair<std::string, std::string> cases[] = {
        {"a:getParent()", "nil"},
        {"a:getChildCount()", "0"},
        {"#a:getChildren()", "0"},
        {"a:getX() .. ' ' .. a:getY() .. ' ' .. a:getWidth() .. ' ' .. a:getHeight()", "0 0 0 0"},
        {"a:getOpacity()", "1"},
        {"a:getRotation()", "0"},
        {"a:getAutoRepeatDelay()", "500"},
        {"a:getAutoFocusPolicy()", "2"},
        {"a:getLastFocusReason()", "2"},
        {"a:getTextAlign()", "48"},
        {"a:getIconAlign()", "0"},
        {"a:isExplicitlyEnabled() and a:isExplicitlyVisible() and a:isFocusable()", "true"},
        {"a:isPhantom() or a:isDraggable() or a:isClipping() or a:isFixedSize() or a:isDestroyed()", "false"},
        // No state is computed before something asks for it.
        {"a:isEnabled() and a:isVisible() and not a:isActive()", "true"},
        {"a:getColor().r .. a:getColor().a .. ' ' .. a:getBackgroundColor().a", "255255 0"},
        {"a:getBorderTopColor().a .. ' ' .. a:getBorderTopWidth()", "255 0"},
        {"a:getStyleName() .. a:getText()", ""},
        {"a:getClassName()", "UIWidget"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(UIWidgetTest, IdChangeRaisesItsEventOnlyForANewId)
{
    // A recorded line holds the event's name, the widget's id and the argument. The id is already
    // the new one when the handler runs, so it appears twice. The repeated setId('name') adds no
    // line.
    run("w = UIWidget.create() w.onIdChange = recorder('onIdChange') w:setId('name') w:setId('name') w:setId('other')");
    EXPECT_EQ(takeEvents(), (Lines{"onIdChange name name", "onIdChange other other"}));
}

TEST_F(UIWidgetTest, LeftPressesWithin200MillisecondsAreADoubleClick)
{
    const UIWidgetPtr w = make("w");
    run("w.onMousePress = recorder('onMousePress') w.onDoubleClick = recorder('onDoubleClick')");

    w->onMousePress(Point(1, 1), Fw::MouseLeftButton);
    // The limit is inclusive: a gap of exactly 200 still makes a double click, 201 no longer does.
    m_clock.advance(200);
    // This one press raises both events, the double click first. Its handler did not take the
    // event, so the ordinary press event follows at 2,2.
    w->onMousePress(Point(2, 2), Fw::MouseLeftButton);
    // The double click returned false, so timing starts again with the next press.
    w->onMousePress(Point(3, 3), Fw::MouseLeftButton);
    m_clock.advance(201);
    w->onMousePress(Point(4, 4), Fw::MouseLeftButton);
    // Other buttons never time a double click.
    m_clock.advance(10);
    // Just 10 ms have passed since the left press at 4,4, so the gap alone would qualify. The
    // button decides, and the last expected line shows a plain press with button 2.
    w->onMousePress(Point(5, 5), Fw::MouseRightButton);
    EXPECT_EQ(takeEvents(), (Lines{"onMousePress w 1,1 1", "onDoubleClick w 2,2", "onMousePress w 2,2 1",
                                   "onMousePress w 3,3 1", "onMousePress w 4,4 1", "onMousePress w 5,5 2"}));

    // A double click that takes the event swallows the press and keeps the last position.
    run("w.onDoubleClick = function() table.insert(events, 'taken') return true end");
    // The last left press, at 4,4, is now 310 ms old, so 6,6 counts as a fresh first press.
    m_clock.advance(300);
    w->onMousePress(Point(6, 6), Fw::MouseLeftButton);
    m_clock.advance(100);
    // The handler's true becomes the result of onMousePress, and the list below has no
    // onMousePress line for 7,7.
    EXPECT_TRUE(w->onMousePress(Point(7, 7), Fw::MouseLeftButton));
    EXPECT_EQ(takeEvents(), (Lines{"onMousePress w 6,6 1", "taken"}));
    EXPECT_EQ(w->getLastClickPosition(), Point(6, 6));
}

TEST_F(UIWidgetTest, InputEventsAreTrueOnlyWhenTheHandlerReturnsATrueValue)
{
    const UIWidgetPtr w = make("w");
    // The last returned value decides: "1, false" gives false and "false, 1" gives true. As usual
    // in Lua, 0 counts as true. In a list of handlers one true result is enough, and a handler
    // that raises an error counts as false.
    const std::pair<std::string, bool> cases[] = {
        {"nil", false},
        {"function() end", false},
        {"function() return 1, false end", false},
        {"function() return false, 1 end", true},
        {"function() return 0 end", true},
        {"{function() end, function() return true end}", true},
        {"{function() return false end}", false},
        {"function() error('broken') end", false},
    };
    for(const auto& [handler, expected] : cases) {
        run("w.onClick = " + handler);
        EXPECT_EQ(w->onClick(Point(0, 0)), expected) << handler;
        // Extra return values, handler lists and errors must all leave the Lua stack empty; a
        // leftover value would also spoil the check for the rows after it.
        EXPECT_EQ(g_lua.stackSize(), 0) << handler;
    }
}

TEST_F(UIWidgetTest, ChildQueriesByIndexIdAndPosition)
{
    // The tree: root holds a, b and c in that order, deep sits in b, and stranger has no parent.
    const UIWidgetPtr root = make("root");
    const UIWidgetPtr a = make("a", root);
    const UIWidgetPtr b = make("b", root);
    const UIWidgetPtr c = make("c", root);
    const UIWidgetPtr deep = make("deep", b);
    const UIWidgetPtr stranger = make("stranger");
    // A second "b", deeper than the first.
    const UIWidgetPtr deeperB(new UIWidget);
    // Built by hand instead of with make, so the Lua name b still means the first one. The row
    // that compares with "== b" needs that.
    deeperB->setId("b");
    c->addChild(deeperB);

    // Indexes count from 1, or from -1 at the end: with three children, 1 and -3 are a, 3 and -1
    // are c, and 0, 4 and -4 give nil. A widget that is not a child has index -1. The backwards
    // search starts at deep and still reaches c, a sibling of its parent.
    const std::pair<std::string, std::string> cases[] = {
        {"root:getChildByIndex(0)", "nil"},
        {"root:getChildByIndex(1):getId()", "a"},
        {"root:getChildByIndex(-1):getId()", "c"},
        {"root:getChildByIndex(-3):getId()", "a"},
        {"root:getChildByIndex(-4)", "nil"},
        {"root:getChildByIndex(4)", "nil"},
        {"root:getFirstChild():getId() .. root:getLastChild():getId()", "ac"},
        {"root:getChildIndex(a) .. ' ' .. root:getChildIndex(c) .. ' ' .. root:getChildIndex(stranger)", "1 3 -1"},
        {"root:getChildAfter(a):getId() .. root:getChildBefore(c):getId()", "bb"},
        {"root:getChildAfter(c)", "nil"},
        {"root:getChildBefore(a)", "nil"},
        {"root:getChildAfter(stranger)", "nil"},
        {"root:hasChild(b) and not root:hasChild(deep)", "true"},
        {"root:getChildById('deep')", "nil"},
        {"root:recursiveGetChildById('deep'):getId()", "deep"},
        {"root:recursiveGetChildById('b') == b", "true"},
        {"deep:backwardsGetWidgetById('c') == c", "true"},
        {"deep:backwardsGetWidgetById('nowhere')", "nil"},
        {"deep:getRootParent() == root and root:getRootParent() == root", "true"},
        {"#root:getChildren() .. root:getChildren()[3]:getId()", "3c"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;

    // Position: the topmost visible child; phantoms pass the lookup through when asked to.
    root->setRect(Rect(0, 0, 100, 100));
    a->setRect(Rect(0, 0, 50, 50));
    b->setRect(Rect(10, 10, 20, 20));
    c->setRect(Rect(80, 80, 10, 10));
    b->setPhantom(true);
    // Both a (0 to 49) and b (10 to 29) cover 15,15. The later child lies on top, and this lookup
    // pays no heed to the phantom flag.
    EXPECT_EQ(root->getChildByPos(Point(15, 15)), b);
    EXPECT_EQ(root->recursiveGetChildByPos(Point(15, 15), false), a);
    EXPECT_EQ(root->recursiveGetChildByPos(Point(15, 15), true), b);
    deep->setRect(Rect(12, 12, 4, 4));
    // A phantom parent does not hide its children: deep covers 12 to 15 and is found even with
    // phantoms left out.
    EXPECT_EQ(root->recursiveGetChildByPos(Point(13, 13), false), deep);
    b->setVisible(false);
    EXPECT_EQ(root->getChildByPos(Point(15, 15)), a);
    EXPECT_EQ(root->getChildByPos(Point(100, 100)), nullptr);
    root->setPaddingLeft(20);
    // The left padding moves the start of the usable area to x = 20, so 15,15 finds nothing
    // although a still covers it.
    EXPECT_EQ(root->getChildByPos(Point(15, 15)), nullptr);
}

TEST_F(UIWidgetTest, AccessorsKeepTheirFieldsApart)
{
    make("w");
    // Each multi-step row is a function called on the spot, because eval takes an expression. The
    // rows share w and run in order: setBackgroundOffsetY(5) moves just the top edge of 1,2,10,20,
    // whose last row is 21, so the height becomes 21 - 5 + 1 = 17. The next row starts from that
    // rect and moves it whole to 5,5, keeping 10 by 17. In the same way setImageOffsetX(2) cuts
    // the image width from 6 to 4, and rotate(45) replaces the angle 30 instead of adding to it.
    const std::pair<std::string, std::string> cases[] = {
        {"(function() w:setOpacity(2) local high = w:getOpacity() w:setOpacity(-1) return high .. ' ' .. "
         "w:getOpacity() end)()",
         "1 0"},
        {"(function() w:setOpacity(0/0) return w:getOpacity() end)()", "0"},
        {"(function() w:setRotation(30) w:rotate(45) return w:getRotation() end)()", "45"},
        {"(function() w:setBackgroundRect({x = 1, y = 2, width = 10, height = 20}) w:setBackgroundOffsetY(5) "
         "local r = w:getBackgroundRect() return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end)()",
         "1,5,10,17"},
        {"(function() w:setBackgroundOffset({x = 5, y = 5}) local r = w:getBackgroundRect() "
         "return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end)()",
         "5,5,10,17"},
        {"(function() w:setIconRect({x = 7, y = 8, width = 2, height = 2}) w:setIconOffset({x = 3, y = 4}) "
         "local p = w:getIconOffset() return p.x .. ',' .. p.y .. ' ' .. w:getIconOffsetX() end)()",
         "7,8 7"},
        {"(function() w:setMargin(3) w:setMarginLeft(1) return w:getMarginTop() .. w:getMarginRight() .. "
         "w:getMarginBottom() .. w:getMarginLeft() end)()",
         "3331"},
        {"(function() w:setPaddingVertical(2) return w:getPaddingTop() .. w:getPaddingRight() .. w:getPaddingBottom() "
         ".. w:getPaddingLeft() end)()",
         "2020"},
        {"(function() w:setBorderWidth(4) w:setBorderWidthLeft(1) return w:getBorderTopWidth() .. "
         "w:getBorderLeftWidth() end)()",
         "41"},
        {"(function() w:setImageBorderLeft(3) return w:getImageBorderLeft() .. w:getImageBorderTop() end)()", "30"},
        {"(function() w:setImageSize({width = 6, height = 7}) w:setImageOffsetX(2) return w:getImageWidth() .. ',' .. "
         "w:getImageHeight() end)()",
         "4,7"},
        {"(function() w:setTextAutoResize(true) w:setTextWrap(true) return tostring(w:getTextWrap()) end)()", "true"},
        {"(function() w:setText('abc') local drawn = w:getDrawText() w:clearText() return drawn .. '|' .. w:getText() "
         "end)()",
         "abc|"},
        {"w:getImageTextureWidth() .. w:getImageTextureHeight()", "00"},
        {"w:getTextSize().width", "0"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}
