/*
 * Checks which painter calls a draw makes and in what order. The recording painter logs changes of
 * clip, opacity, colour and transform, and NotingWidget adds a line with the clip and opacity in
 * force at the moment it draws itself. Most tests compare the full list, so a call that is
 * missing, added or moved fails them. Rects are printed as their inclusive corners, so 0,0,-1,-1
 * is the empty rect and stands for no clip.
 */
#include "uitestfixture.h"

#include <framework/ui/uimanager.h>
#include <tests/support/recordingpainter.h>

namespace {

// Notes the painter's clip rect and opacity when it draws itself.
class NotingWidget : public UIWidget
{
public:
    explicit NotingWidget(RecordingPainter& painter) : m_painter(painter) {}
    // Takes the place of the normal drawing. The pane is not noted, so a widget leaves the same
    // line for either pane.
    void drawSelf(Fw::DrawPane drawPane) override
    {
        m_painter.note("self " + getId() + " clip " + RecordingPainter::rectText(m_painter.getClipRect()) +
                       " opacity " + stdext::to_string(m_painter.getOpacity()));
    }

private:
    // Not owned: the painter has to be alive whenever the widget is drawn.
    RecordingPainter& m_painter;
};

class UIWidgetDrawTest : public UIWidgetTest
{
protected:
    void SetUp() override
    {
        UIWidgetTest::SetUp();
        g_lua.registerClass<NotingWidget, UIWidget>();
    }

    // Counterpart of make for noting widgets. The reference kept in m_made lets callers drop the
    // result, as many do for children.
    UIWidgetPtr noting(const std::string& id, const Rect& rect, const UIWidgetPtr& parent = nullptr)
    {
        UIWidgetPtr widget(new NotingWidget(m_painter));
        widget->setId(id);
        widget->setRect(rect);
        if(parent)
            parent->addChild(widget);
        m_made.push_back(widget);
        return widget;
    }

    RecordingPainter m_painter;
};

} // namespace

TEST_F(UIWidgetDrawTest, ClippingSetsTheVisibleRectThenThePaddingIntersectionForTheChildren)
{
    const UIWidgetPtr parent = noting("parent", Rect(0, 0, 100, 100));
    parent->setClipping(true);
    parent->setPadding(10);
    noting("child", Rect(50, 50, 100, 100), parent);
    noting("outside", Rect(200, 200, 10, 10), parent);
    noting("invalid", Rect(), parent);

    // The visible rect covers 0 to 79. The padding leaves 10 to 89 of the parent, and the two
    // together give the 10 to 79 that the child sees.
    parent->draw(Rect(0, 0, 80, 80), Fw::BothPanes);
    // The children outside the visible rect or without a valid rect are not drawn; the clip
    // rect from before (none) comes back at the end.
    EXPECT_EQ(m_painter.take(),
              (Lines{"setClipRect 0,0,79,79", "self parent clip 0,0,79,79 opacity 1", "setClipRect 10,10,79,79",
                     "self child clip 10,10,79,79 opacity 1", "setOpacity 1", "setClipRect 0,0,-1,-1"}));
    // Without children the padding intersection is never set.
    const UIWidgetPtr alone = noting("alone", Rect(0, 0, 10, 10));
    alone->setClipping(true);
    alone->draw(Rect(0, 0, 5, 5), Fw::ForegroundPane);
    EXPECT_EQ(m_painter.take(),
              (Lines{"setClipRect 0,0,4,4", "self alone clip 0,0,4,4 opacity 1", "setClipRect 0,0,-1,-1"}));
}

TEST_F(UIWidgetDrawTest, RotationTurnsAboutTheIntegerCentre)
{
    const UIWidgetPtr w = noting("w", Rect(0, 0, 10, 5)); // corners 0,0 and 9,4
    w->setRotation(90);
    w->draw(w->getRect(), Fw::ForegroundPane);
    const Lines calls = m_painter.take();
    // The four calls are push, rotate, the widget's own line and pop. The third is not compared
    // here.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "pushTransformMatrix");
    // Integer division sets the centre: (0 + 9) / 2 = 4 and (0 + 4) / 2 = 2. The angle is passed
    // on in radians.
    EXPECT_EQ(calls[1], "rotate 4 2 " + stdext::to_string(90 * 3.14159265358979f / 180));
    EXPECT_EQ(calls[3], "popTransformMatrix");
    EXPECT_EQ(m_painter.transformDepth(), 0);

    w->setRotation(0);
    w->draw(w->getRect(), Fw::ForegroundPane);
    // Without rotation the transform stack is not touched at all.
    EXPECT_EQ(m_painter.take(), (Lines{"self w clip 0,0,-1,-1 opacity 1"}));
}

TEST_F(UIWidgetDrawTest, ChildOpacityIsTheLowestAlongThePathAndFaintChildrenAreSkipped)
{
    const UIWidgetPtr parent = noting("parent", Rect(0, 0, 100, 100));
    const UIWidgetPtr half = noting("half", Rect(0, 0, 50, 50), parent);
    half->setOpacity(0.5f);
    // Limited to its parent's 0.5, so no new value is set before it draws; the log shows just the
    // restoring call after it.
    noting("brighter", Rect(0, 0, 10, 10), half)->setOpacity(0.8f);
    noting("fainter", Rect(0, 0, 10, 10), half)->setOpacity(0.2f);
    noting("threshold", Rect(0, 0, 10, 10), half)->setOpacity(0.003f);
    // The limit lies at 0.003, which is still drawn; 0.0029 is skipped and leaves no opacity calls
    // either.
    noting("invisible", Rect(0, 0, 10, 10), half)->setOpacity(0.0029f);
    noting("hidden", Rect(0, 0, 10, 10), half)->setVisible(false);

    parent->draw(parent->getRect(), Fw::ForegroundPane);
    EXPECT_EQ(m_painter.take(),
              (Lines{"self parent clip 0,0,-1,-1 opacity 1", "setOpacity 0.5", "self half clip 0,0,-1,-1 opacity 0.5",
                     "self brighter clip 0,0,-1,-1 opacity 0.5", "setOpacity 0.5", "setOpacity 0.2",
                     "self fainter clip 0,0,-1,-1 opacity 0.2", "setOpacity 0.5", "setOpacity 0.003",
                     "self threshold clip 0,0,-1,-1 opacity 0.003", "setOpacity 0.5", "setOpacity 1"}));
}

TEST_F(UIWidgetDrawTest, DebugBoxesFrameEachChildInTheForegroundPane)
{
    const UIWidgetPtr parent = noting("parent", Rect(0, 0, 100, 100));
    noting("child", Rect(5, 5, 10, 10), parent);
    // The switch belongs to the shared g_ui, so it must be turned off again or later draws would
    // get frames too.
    g_ui.setDebugBoxesDrawing(true);
    parent->draw(parent->getRect(), Fw::BackgroundPane);
    const Lines background = m_painter.take();
    parent->draw(parent->getRect(), Fw::ForegroundPane);
    const Lines foreground = m_painter.take();
    g_ui.setDebugBoxesDrawing(false);
    EXPECT_EQ(background,
              (Lines{"self parent clip 0,0,-1,-1 opacity 1", "self child clip 0,0,-1,-1 opacity 1", "setOpacity 1"}));
    // The frame comes after the child has drawn itself, so it lies on top. The parent gets none,
    // since the frames are added while a widget draws its children.
    EXPECT_EQ(foreground,
              (Lines{"self parent clip 0,0,-1,-1 opacity 1", "self child clip 0,0,-1,-1 opacity 1",
                     "setColor " + stdext::to_string(Color::green), "drawBoundingRect 5,5,14,14 1", "setOpacity 1"}));
}
