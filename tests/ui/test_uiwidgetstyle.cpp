/*
 * Checks how styles given as markup are applied to a widget: plain keys, expressions marked with
 * "!", script members marked with "@" and "&", and "$" blocks that take effect while their states
 * match. A style set on the widget is kept, and a state change merges the matching blocks over it
 * again; applyStyle applies a node without making it the widget's style. Results are read from the
 * widget's properties, from events noted by an onStyleApply handler and from captured log output.
 */
#include "uistyletestfixture.h"

#include <framework/stdext/cast.h>

namespace {

class UIWidgetStyleTest : public UIStyleTest
{
protected:
    void SetUp() override
    {
        UIStyleTest::SetUp();
        run("function noteApply(self, name) table.insert(events, 'apply ' .. self:getId() .. ' ' .. name) end");
    }

    static std::string color(const UIWidgetPtr& widget) { return stdext::to_string(widget->getColor()); }
};

const std::string kRed = stdext::to_string(Color::red);
const std::string kWhite = stdext::to_string(Color::white);
const std::string kBlue = stdext::to_string(Color::blue);

} // namespace

TEST_F(UIWidgetStyleTest, StateBlocksMergeInStyleOrderAndResetWhatTheyChanged)
{
    const UIWidgetPtr w = make("w");
    run("w.onStyleApply = noteApply");
    w->setStyleFromNode(node(R"(Button
  color: white
  opacity: 0.5
  $hover:
    color: red
  $pressed:
    color: blue
)"));
    EXPECT_EQ(color(w), kWhite);
    // The whole style, then the (empty) state merge, which applies nothing.
    EXPECT_EQ(takeEvents(), Lines{"apply w Button"});

    w->setState(Fw::HoverState, true);
    EXPECT_EQ(color(w), kRed);
    EXPECT_EQ(takeEvents(), Lines{"apply w $hover"});

    // Both match: the later block wins and names the merged node.
    w->setState(Fw::PressedState, true);
    EXPECT_EQ(color(w), kBlue);
    EXPECT_EQ(takeEvents(), Lines{"apply w $pressed"});

    // Leaving both resets the colour alone; the opacity, which no block touched, is not
    // applied again.
    w->setOpacity(1.0f);
    // $hover still matches here, so its block is merged again and gives red; only the next line
    // leaves no matching block. That last merge just resets the colour and has no name, which is
    // why its event ends in a space.
    w->setState(Fw::PressedState, false);
    w->setState(Fw::HoverState, false);
    EXPECT_EQ(color(w), kWhite);
    EXPECT_FLOAT_EQ(w->getOpacity(), 1.0f);
    EXPECT_EQ(takeEvents(), (Lines{"apply w $hover", "apply w "}));
}

TEST_F(UIWidgetStyleTest, StateWordsOfABlock)
{
    struct Case
    {
        std::string words;
        int states;
        bool matches;
    };
    // A block applies when all its words hold: "!" negates a word, case and extra spaces do not
    // matter, and an unknown word never holds, so its negation always does. A block without words
    // matches too.
    const std::vector<Case> cases = {
        {"!disabled", 0, true},
        {"!disabled", Fw::DisabledState, false},
        {"focus hover", Fw::HoverState, false},
        {"focus hover", Fw::HoverState | Fw::FocusState, true},
        {"  Focus   HOVER ", Fw::HoverState | Fw::FocusState, true},
        {"nosuchstate", 0, false},
        {"!nosuchstate", 0, true},
        {"", 0, true},
        {"checked !on", Fw::CheckedState, true},
        {"checked !on", Fw::CheckedState | Fw::OnState, false},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE("'" + c.words + "' states " + std::to_string(c.states));
        const UIWidgetPtr w = make("w");
        // setState is given one state at a time, so a mask such as hover and focus is split into
        // its bits. They are set before the style, so its first application already sees them.
        for(int bit = 1; bit < Fw::LastWidgetState; bit <<= 1)
            if(c.states & bit)
                w->setState(static_cast<Fw::WidgetState>(bit), true);
        w->setStyleFromNode(node("S\n  color: white\n  $" + c.words + ":\n    color: red\n"));
        EXPECT_EQ(color(w), c.matches ? kRed : kWhite);
    }
}

TEST_F(UIWidgetStyleTest, ExpressionsAreEvaluatedOnceInTheStyleAndAtEveryMergeInABlock)
{
    const UIWidgetPtr w = make("w");
    run("count = 0 function nextCount() count = count + 1 return count end");
    w->setStyleFromNode(node(R"(S
  !text: 1 + 1
  !opacity: nextCount() / 10
  $hover:
    !text: 'hover ' .. nextCount()
)"));
    EXPECT_EQ(w->getText(), "2");
    const QZMLNodePtr style = w->getStyle();
    ASSERT_TRUE(style->get("text"));
    EXPECT_EQ(style->get("text")->rawValue(), "2");
    EXPECT_FALSE(style->get("!text"));
    EXPECT_FLOAT_EQ(w->getOpacity(), 0.1f);

    w->setState(Fw::HoverState, true);
    EXPECT_EQ(w->getText(), "hover 2");
    w->setState(Fw::HoverState, false);
    // Leaving hover restores the stored result without evaluating again. nextCount has run twice
    // so far, for the opacity and the first hover, so the next hover reads 3.
    EXPECT_EQ(w->getText(), "2");
    w->setState(Fw::HoverState, true);
    EXPECT_EQ(w->getText(), "hover 3");
    // The block in the style keeps its expression.
    EXPECT_TRUE(style->get("$hover")->get("!text"));
}

TEST_F(UIWidgetStyleTest, AFailingStepIsLoggedAndStopsTheRestOfThePass)
{
    const UIWidgetPtr w = make("w");
    test::StdoutCapture log;
    w->applyStyle(node(R"(S
  !text: nosuchfunction()
  color: red
)"));
    EXPECT_EQ(log.count("failed to apply style to widget 'w': "), 1u) << log.text();
    EXPECT_GE(log.count("nosuchfunction"), 1u) << log.text();
    EXPECT_EQ(log.count("UIWidget::applyStyle"), 1u) << log.text();
    EXPECT_EQ(color(w), kWhite);

    // A parser's bad value: the keys before it stay applied, those after it are not.
    log.clear();
    w->applyStyle(node("S\n  color: red\n  opacity: lots\n  width: 30\n"));
    EXPECT_EQ(log.count("failed to apply style to widget 'w': "), 1u) << log.text();
    EXPECT_EQ(color(w), kRed);
    EXPECT_EQ(w->getWidth(), 0);
}

TEST_F(UIWidgetStyleTest, ScriptMembersBeforeAndAfterTheFirstGoodApplication)
{
    const UIWidgetPtr w = make("w");
    test::StdoutCapture log;
    // A failed application leaves the widget waiting for its first style: "@" still counts.
    w->applyStyle(node("S\n  @onFirst: table.insert(events, 'first one')\n  opacity: bad\n"));
    // This is the first application to succeed, so "@" counts and sets the handler called below;
    // "&value" stores the result of its expression, 2, in the field value.
    w->applyStyle(node("S\n  @onFirst: table.insert(events, 'first two')\n  &value: 1 + 1\n"));
    run("w:onFirst()");
    EXPECT_EQ(takeEvents(), Lines{"first two"});
    EXPECT_EQ(eval("w.value"), "2");
    // Afterwards "@" is skipped while "&" is evaluated at every application.
    w->applyStyle(node("S\n  @onFirst: table.insert(events, 'first three')\n  &value: w.value * 10\n"));
    // The handler is still the second one, while value was computed from its previous content: 2 *
    // 10 = 20.
    run("w:onFirst()");
    EXPECT_EQ(takeEvents(), Lines{"first two"});
    EXPECT_EQ(eval("w.value"), "20");
}

TEST_F(UIWidgetStyleTest, AStateChangeInsideTheApplicationMergesOnceAtTheNextTurn)
{
    const UIWidgetPtr w = make("w");
    w->setStyleFromNode(node("S\n  color: white\n  $checked:\n    color: red\n"));
    // Set after the style so that the first application is not recorded.
    run("w.onStyleApply = noteApply");
    w->applyStyle(node("S\n  checked: true\n"));
    EXPECT_EQ(takeEvents(), Lines{"apply w S"});
    EXPECT_EQ(color(w), kWhite);
    // The state was changed by the style while it was being applied, so the merge waits for the
    // dispatcher. Three turns are pumped, yet the single event shows that it ran once.
    pumpDispatcher(3);
    EXPECT_EQ(takeEvents(), Lines{"apply w $checked"});
    EXPECT_EQ(color(w), kRed);
}

TEST_F(UIWidgetStyleTest, SetStyleAppliesACopyOfTheNamedStyle)
{
    g_ui.importStyleFromQZML(node("Red < UIWidget\n  color: red\n  $hover:\n    color: blue\n"));
    const UIWidgetPtr w = make("w");
    w->setStyle("Red");
    EXPECT_EQ(color(w), kRed);
    EXPECT_EQ(w->getStyleName(), "Red");
    EXPECT_NE(w->getStyle(), g_ui.getStyle("Red"));
    w->setState(Fw::HoverState, true);
    EXPECT_EQ(color(w), kBlue);

    test::StdoutCapture log;
    const QZMLNodePtr before = w->getStyle();
    w->setStyle("Nowhere");
    EXPECT_EQ(log.count("unable to retrieve style 'Nowhere': not a defined style"), 1u) << log.text();
    EXPECT_EQ(log.count("UIWidget::setStyle"), 1u) << log.text();
    EXPECT_EQ(w->getStyle(), before);
}

TEST_F(UIWidgetStyleTest, MergeStyleAddsToTheStyleOrBecomesIt)
{
    const UIWidgetPtr w = make("w");
    const QZMLNodePtr first = node("First\n  color: red\n");
    // Without a style so far, the widget takes the very node it is given; the second merge then
    // adds its keys and blocks to the widget's style but keeps the name First.
    w->mergeStyle(first);
    EXPECT_EQ(w->getStyle(), first);
    w->mergeStyle(node("Second\n  opacity: 0.5\n  $on:\n    color: blue\n"));
    EXPECT_EQ(w->getStyleName(), "First");
    EXPECT_FLOAT_EQ(w->getStyle()->valueAt<float>("opacity"), 0.5f);
    w->setOn(true);
    EXPECT_EQ(color(w), kBlue);
}

TEST_F(UIWidgetStyleTest, FirstStyleFocusFollowsTheParentsPolicy)
{
    for(const auto policy : {Fw::AutoFocusLast, Fw::AutoFocusFirst, Fw::AutoFocusNone}) {
        SCOPED_TRACE(policy);
        const UIWidgetPtr parent = make("parent");
        parent->setAutoFocusPolicy(policy);
        const UIWidgetPtr a = make("a", parent);
        const UIWidgetPtr b = make("b", parent);
        const UIWidgetPtr hidden = make("hidden", parent);
        hidden->setVisible(false);
        // The focus of addChild is undone so that only the style gives it.
        parent->focusChild(nullptr, Fw::ActiveFocusReason);
        // The order matters: under the last policy b takes the focus from a, under the first
        // policy a keeps it, and hidden, though styled last, is not eligible.
        for(const UIWidgetPtr& child : {a, b, hidden})
            child->setStyleFromNode(node("S\n  color: red\n"));
        const UIWidgetPtr expected = policy == Fw::AutoFocusLast ? b : policy == Fw::AutoFocusFirst ? a : nullptr;
        EXPECT_EQ(parent->getFocusedChild(), expected);
        // Only the first application counts.
        a->setStyleFromNode(node("S\n  color: blue\n"));
        // Under the last policy a would take the focus from b here if a second style counted.
        EXPECT_EQ(parent->getFocusedChild(), expected);
    }
}
