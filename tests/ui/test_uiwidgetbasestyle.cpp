/*
 * Turns short pieces of style markup into nodes, applies them to widgets and checks the state that
 * results. Keys take effect in the order they are written, so a later key can refine an earlier
 * one, and a key that fails leaves the earlier ones in force. Errors don't reach the caller; they
 * are logged, and failureOf returns the logged text. Some results of layouts and anchors settle
 * through the dispatcher, so tests pump it before they read such rects. The last test runs the
 * whole path from a file on disk to placed widgets and a state change.
 */
#include "uistyletestfixture.h"

#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uigridlayout.h>
#include <framework/ui/uiverticallayout.h>

namespace {

using UIWidgetBaseStyleTest = UIStyleTest;

// The style's message for one bad key, as applyStyle logs it.
std::string failureOf(const UIWidgetPtr& widget, const QZMLNodePtr& style)
{
    // The capture has to start before the style is applied, as the log is the sole trace of the
    // error. An empty result means the pass logged nothing.
    test::StdoutCapture log;
    widget->applyStyle(style);
    return log.text();
}

} // namespace

TEST_F(UIWidgetBaseStyleTest, MarginAndPaddingTakeOneToFourWords)
{
    struct Case
    {
        std::string value;
        std::array<int, 4> sides; // top, right, bottom, left
    };
    // The forms follow the CSS shorthand: one word for all sides, two for vertical and horizontal,
    // three for top, horizontal and bottom, four clockwise from the top. Five words fit no form
    // and leave the sides as they were.
    const std::vector<Case> cases = {
        {"1", {1, 1, 1, 1}},       {"1 2", {1, 2, 1, 2}},       {"1 2 3", {1, 2, 3, 2}},
        {"1 2 3 4", {1, 2, 3, 4}}, {"1 2 3 4 5", {9, 9, 9, 9}},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const UIWidgetPtr w = make("w");
        // No row uses 9 as a word, so a side that the key failed to set stands out.
        w->setMargin(9);
        w->setPadding(9);
        w->applyStyle(node("S\n  margin: " + c.value + "\n  padding: " + c.value + "\n"));
        EXPECT_EQ(
            (std::array<int, 4>{w->getMarginTop(), w->getMarginRight(), w->getMarginBottom(), w->getMarginLeft()}),
            c.sides);
        EXPECT_EQ(
            (std::array<int, 4>{w->getPaddingTop(), w->getPaddingRight(), w->getPaddingBottom(), w->getPaddingLeft()}),
            c.sides);
    }
}

TEST_F(UIWidgetBaseStyleTest, GeometryBackgroundAndFlagKeys)
{
    const UIWidgetPtr w = make("w");
    // Order matters here: x replaces just the 5 from pos, giving 7,6, and border-color-left
    // repaints one of the four sides that border has set. The opacity of 3 is cut to 1.
    w->applyStyle(node(R"(S
  pos: 5 6
  size: 20 10
  x: 7
  background-rect: 0 0 10 10
  background-offset-x: 5
  icon-align: top left
  border: 2 red
  border-color-left: blue
  focusable: false
  phantom: true
  auto-focus: first
  opacity: 3
)"));
    EXPECT_EQ(w->getRect(), Rect(7, 6, 20, 10));
    // The x offset moves the left edge from 0 to 5 while the right edge stays at 9, so the width
    // shrinks from 10 to 5.
    EXPECT_EQ(w->getBackgroundRect(), Rect(Point(5, 0), Point(9, 9)));
    EXPECT_EQ(w->getIconAlign(), Fw::AlignTopLeft);
    EXPECT_EQ(w->getBorderTopWidth(), 2);
    EXPECT_EQ(w->getBorderLeftWidth(), 2);
    EXPECT_EQ(w->getBorderTopColor(), Color::red);
    EXPECT_EQ(w->getBorderLeftColor(), Color::blue);
    EXPECT_FALSE(w->isFocusable());
    EXPECT_TRUE(w->isPhantom());
    EXPECT_EQ(w->getAutoFocusPolicy(), Fw::AutoFocusFirst);
    EXPECT_FLOAT_EQ(w->getOpacity(), 1.0f);

    w->applyStyle(node("S\n  background-offset: 5 0\n"));
    // The rect already starts at 5,0, so nothing changes: the offset is a position to move to, not
    // a distance to add.
    EXPECT_EQ(w->getBackgroundRect(), Rect(Point(5, 0), Point(9, 9)));
    w->setBackgroundRect(Rect(0, 0, 10, 10));
    w->applyStyle(node("S\n  background-offset: 5 0\n"));
    // From 0,0 the whole rect moves, so the right edge goes from 9 to 14. This differs from
    // background-offset-x, which left it at 9.
    EXPECT_EQ(w->getBackgroundRect(), Rect(Point(5, 0), Point(14, 9)));
}

TEST_F(UIWidgetBaseStyleTest, KeyErrorsStopThePassAndNameTheNode)
{
    const UIWidgetPtr w = make("w");
    struct Case
    {
        std::string key;
        std::string error;
        bool namesNode; // the markup errors carry the node's source, a word's cast does not
    };
    const std::vector<Case> cases = {
        {"border: 2", "border param must have its width followed by its color", true},
        {"border: 2 nocolor", "failed to cast", false},
        {"margin: 1 x", "failed to cast", false},
        {"color: 12", "failed to cast node value '12' to type", true},
        {"layout: table", "cannot determine layout type", true},
        {"anchors.top: parent.top", "cannot create anchor, there is no parent widget!", true},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The rows share one widget, so the width is put back to 1. Finding 5 afterwards proves
        // that this row's pass got as far as its first key.
        w->setWidth(1);
        const std::string log = failureOf(w, node("S\n  width: 5\n  " + c.key + "\n  height: 7\n"));
        EXPECT_NE(log.find("failed to apply style to widget 'w': "), std::string::npos) << log;
        EXPECT_NE(log.find(c.error), std::string::npos) << log;
        // Comparing the two truth values also fails when a message names the node although its row
        // says it should not.
        EXPECT_EQ(log.find("/test.qzui:3") != std::string::npos, c.namesNode) << log;
        // Nothing is rolled back: the width set before the error stays, and the height after it is
        // not reached.
        EXPECT_EQ(w->getWidth(), 5);
        EXPECT_NE(w->getHeight(), 7);
    }
    // The widths of a "border" whose colour fails are already stored.
    EXPECT_EQ(w->getBorderTopWidth(), 2);
}

TEST_F(UIWidgetBaseStyleTest, LayoutKeysCreateReplaceOrReconfigure)
{
    const UIWidgetPtr w = make("w");
    w->applyStyle(node("S\n  layout: verticalBox\n"));
    ASSERT_TRUE(w->getLayout());
    EXPECT_TRUE(w->getLayout()->isUIVerticalLayout());

    // A type sub-key replaces the vertical layout with a new grid, and the other sub-keys of the
    // same block go to that new layout.
    w->applyStyle(node("S\n  layout:\n    type: grid\n    cell-size: 10 20\n"));
    ASSERT_TRUE(w->getLayout()->isUIGridLayout());
    const UILayoutPtr grid = w->getLayout();
    EXPECT_EQ(stdext::static_pointer_cast<UIGridLayout>(grid)->getCellSize(), Size(10, 20));

    // Sub-keys alone reconfigure the layout in place.
    w->applyStyle(node("S\n  layout:\n    cell-size: 5 5\n"));
    // This compares the objects, not their settings, so code that holds a pointer to the layout
    // keeps the one in use.
    EXPECT_EQ(w->getLayout(), grid);
    EXPECT_EQ(stdext::static_pointer_cast<UIGridLayout>(grid)->getCellSize(), Size(5, 5));

    // Without a layout, sub-keys are ignored.
    const UIWidgetPtr bare = make("bare");
    bare->applyStyle(node("S\n  layout:\n    cell-size: 5 5\n"));
    EXPECT_FALSE(bare->getLayout());
}

TEST_F(UIWidgetBaseStyleTest, GridStyleKeysSpreadColumnsAndFitTheParent)
{
    const UIWidgetPtr p = make("p");
    p->setRect(Rect(0, 0, 100, 300));
    p->setPaddingTop(3);
    p->setPaddingBottom(4);
    std::vector<UIWidgetPtr> kids;
    // Seven children in three columns leave the third line partly filled, so the line count has to
    // round up.
    for(int i = 0; i < 7; ++i)
        kids.push_back(make("k" + std::to_string(i), p));
    p->applyStyle(node("S\n  layout:\n    type: grid\n    cell-size: 30 30\n    cell-spacing: 5\n    flow: true\n"
                       "    auto-spacing: true\n    fit-children: true\n"));
    const auto grid = stdext::static_pointer_cast<UIGridLayout>(p->getLayout());
    ASSERT_TRUE(grid && grid->isUIGridLayout());
    // (100 + 5) / 35 gives 3 columns and 3 lines; auto spacing (100 - 90) / 2 keeps 5.
    EXPECT_EQ(grid->getNumColumns(), 3);
    EXPECT_EQ(grid->getNumLines(), 3);
    // Child 4 stands in the second column of the second line: x = 30 + 5, y = 3 + 30 + 5.
    EXPECT_EQ(kids[4]->getPosition(), Point(35, 38));
    pumpDispatcher(2);
    // Two steps of 35 for the first two lines, 30 for the last, then the top and bottom padding:
    // 107 in place of 300.
    EXPECT_EQ(p->getHeight(), 2 * 35 + 30 + 3 + 4);

    // Four fixed columns of 30 in 100 overlap: the spacing is -20 / 3, truncated to -6.
    p->applyStyle(node("S\n  layout:\n    flow: false\n    num-columns: 4\n"));
    EXPECT_EQ(kids[1]->getPosition(), Point(24, 3));
    // The computed -6 works on lines as well: a step of 30 - 6 = 24 below the top padding of 3
    // gives 27.
    EXPECT_EQ(kids[5]->getPosition(), Point(24, 27));
    EXPECT_EQ(grid->getCellSpacing(), 5) << "the stored spacing never takes the computed one";

    // A cell wider than the row places one column without auto spacing; the count is kept.
    p->applyStyle(node("S\n  layout:\n    cell-width: 150\n    flow: true\n"));
    EXPECT_EQ(grid->getNumColumns(), 4);
    // The second child is now on the second line, one cell height and the stored spacing further
    // down: 3 + 30 + 5.
    EXPECT_EQ(kids[1]->getPosition(), Point(0, 38));

    EXPECT_NE(failureOf(p, node("S\n  layout:\n    auto-spacing: maybe\n"))
                  .find("failed to cast node value 'maybe' to type 'bool'"),
              std::string::npos);
}

TEST_F(UIWidgetBaseStyleTest, AnchorKeys)
{
    const UIWidgetPtr parent = make("parent");
    parent->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr top = make("top", parent);
    top->applyStyle(
        node("S\n  size: 10 10\n  anchors.top: parent.top\n  anchors.horizontalCenter: parent.horizontalCenter\n"));
    const UIWidgetPtr below = make("below", parent);
    // Two ways to name a sibling: prev is the one before this widget, and top is found by its id.
    below->applyStyle(node("S\n  size: 10 10\n  anchors.top: prev.bottom\n  anchors.left: top.left\n"));
    const UIWidgetPtr filler = make("filler", parent);
    filler->applyStyle(node("S\n  anchors.fill: parent\n"));
    pumpDispatcher(3);
    // The parent's 0 to 99 has its integer centre at 49, and so has 45 to 54.
    EXPECT_EQ(top->getRect(), Rect(45, 0, 10, 10));
    // An edge hooks onto the other's last row, so the two share it.
    EXPECT_EQ(below->getRect(), Rect(45, 9, 10, 10));
    EXPECT_EQ(filler->getRect(), Rect(0, 0, 100, 100));

    below->applyStyle(node("S\n  anchors.top: none\n"));
    // "none" removes the top anchor alone; the left one still counts.
    EXPECT_TRUE(below->isAnchored());

    struct Case
    {
        std::string key;
        std::string error;
    };
    // A target needs exactly one dot. The widget's own edge is checked before the target's, so the
    // last row, with both wrong, reports the first.
    const std::vector<Case> cases = {
        {"anchors.top: parent", "invalid anchor description"},
        {"anchors.top: a.b.c", "invalid anchor description"},
        {"anchors.middle: parent.top", "invalid anchor edge"},
        {"anchors.top: parent.middle", "invalid anchor target edge"},
        {"anchors.middle: parent.middle", "invalid anchor edge"},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string log = failureOf(below, node("S\n  " + c.key + "\n"));
        EXPECT_NE(log.find(c.error), std::string::npos) << log;
    }

    // A parent with another layout.
    const UIWidgetPtr boxed = make("boxed");
    boxed->setLayout(UILayoutPtr(new UIVerticalLayout(boxed)));
    const UIWidgetPtr child = make("child", boxed);
    // The child has a parent, so this gets past the missing-parent error and fails on the kind of
    // layout.
    EXPECT_NE(failureOf(child, node("S\n  anchors.top: parent.top\n"))
                  .find("cannot create anchor, the parent widget doesn't use anchor layout!"),
              std::string::npos);

    // Without a parent after a first good style the key is ignored.
    const UIWidgetPtr orphan = make("orphan");
    orphan->applyStyle(node("S\n  color: red\n"));
    // The same key is logged in the error table further up, where no earlier pass on the widget
    // had succeeded.
    EXPECT_EQ(failureOf(orphan, node("S\n  anchors.top: parent.top\n")), "");
}

TEST_F(UIWidgetBaseStyleTest, AWindowWithLayoutAnchorsAndStateBlocksFromAFile)
{
    // Lines with "<" define styles, and the plain Window line starts the tree that is built. The
    // "!" marks a value to be computed, so b gets 30 in place of the 20 from Row.
    writeFile("window.qzui", R"(Row < UIWidget
  height: 20
  margin-top: 2
  background-color: #202020
  $hover:
    background-color: #404040

Window < UIWidget
  size: 200 120
  layout: verticalBox

Window
  id: window
  Row
    id: a
  Row
    id: b
    !height: 10 * 3
  UIWidget
    id: holder
    height: 50
    UIWidget
      id: corner
      size: 10 10
      anchors.bottom: parent.bottom
      anchors.right: parent.right
)");
    const UIWidgetPtr window = g_ui.displayUI("window");
    ASSERT_TRUE(window);
    pumpDispatcher(4);
    const UIWidgetPtr a = window->getChildById("a");
    const UIWidgetPtr b = window->getChildById("b");
    const UIWidgetPtr corner = window->recursiveGetChildById("corner");
    ASSERT_TRUE(a && b && corner);
    EXPECT_EQ(a->getRect(), Rect(0, 2, 200, 20));
    // Row a covers 2 to 21, and the margin of 2 puts b at 24. The holder follows at 54 without a
    // margin and ends at 103, so corner starts at 103 - 9 = 94.
    EXPECT_EQ(b->getRect(), Rect(0, 24, 200, 30));
    EXPECT_EQ(corner->getRect(), Rect(190, 94, 10, 10));
    // Entering the state applies the $hover block that b has from Row; leaving it must bring back
    // the colour from outside the block.
    b->setState(Fw::HoverState, true);
    EXPECT_EQ(b->getBackgroundColor(), Color("#404040"));
    b->setState(Fw::HoverState, false);
    EXPECT_EQ(b->getBackgroundColor(), Color("#202020"));
}
