/*
 * Checks what a widget sends to the painter for its borders and background, and how its text
 * scale, text and font setters treat clamped, repeated and silent values. The drawing tests set
 * properties, call drawSelf or drawBackground and compare the lines that take returns; taking also
 * empties the record, so a comparison covers just the calls since the last one. The setter tests
 * look at the application's repaint flag or at events recorded by Lua handlers instead.
 */
#include "uitestfixture.h"

#include <cmath>
#include <limits>

#include <framework/core/graphicalapplication.h>
#include <framework/stdext/cast.h>
#include <tests/support/recordingpainter.h>

namespace {

class UIWidgetSelfDrawTest : public UIWidgetTest
{
protected:
    static std::string colorLine(const Color& color) { return "setColor " + stdext::to_string(color); }

    RecordingPainter m_painter;
};

} // namespace

TEST_F(UIWidgetSelfDrawTest, BorderSidesRunTheWholeLengthInTopRightBottomLeftOrder)
{
    const UIWidgetPtr w = make("w");
    w->setRect(Rect(10, 20, 100, 50)); // corners 10,20 and 109,69
    w->setBorderWidthTop(2);
    w->setBorderWidthRight(3);
    w->setBorderWidthBottom(0);
    w->setBorderWidthLeft(1);
    w->setBorderColorTop(Color::red);
    w->setBorderColorRight(Color::green);
    w->setBorderColorLeft(Color::blue);
    // Edges are inclusive: a right side of width 3 ending at x 109 starts at 107, and a top of
    // width 2 covers y 20 and 21.
    w->drawSelf(Fw::ForegroundPane);
    // The left side is drawn last over the top's corner; the bottom of width 0 is left out.
    EXPECT_EQ(m_painter.take(),
              (Lines{colorLine(Color::red), "drawFilledRect 10,20,109,21", colorLine(Color::green),
                     "drawFilledRect 107,20,109,69", colorLine(Color::blue), "drawFilledRect 10,20,10,69"}));
    w->drawSelf(Fw::BackgroundPane);
    EXPECT_TRUE(m_painter.take().empty());
}

TEST_F(UIWidgetSelfDrawTest, BackgroundIsMovedAndSizedByItsRectAndSkippedWhenNearlyClear)
{
    const UIWidgetPtr w = make("w");
    w->setRect(Rect(10, 10, 40, 30));
    w->setBackgroundColor(Color::red);
    w->drawSelf(Fw::BothPanes);
    EXPECT_EQ(m_painter.take(), (Lines{colorLine(Color::red), "drawFilledRect 10,10,49,39"}));

    w->setBackgroundOffset(Point(5, 2));
    w->drawBackground(w->getRect());
    EXPECT_EQ(m_painter.take(), (Lines{colorLine(Color::red), "drawFilledRect 15,12,54,41"}));
    // The position replaces the earlier offset instead of adding to it, so x starts at 10 + 5 =
    // 15, and the size 8 by 4 replaces the widget's own, ending at 22,15.
    w->setBackgroundRect(Rect(5, 2, 8, 4));
    w->drawBackground(w->getRect());
    EXPECT_EQ(m_painter.take(), (Lines{colorLine(Color::red), "drawFilledRect 15,12,22,15"}));

    // drawSelf leaves a background of alpha 0.002 out; drawn directly it shows.
    const Color faint(1.0f, 0.0f, 0.0f, 0.002f);
    w->setBackgroundColor(faint);
    w->drawSelf(Fw::ForegroundPane);
    EXPECT_TRUE(m_painter.take().empty());
    w->drawBackground(w->getRect());
    EXPECT_EQ(m_painter.take().size(), 2u);
    w->setBackgroundColor(Color::alpha);
    w->drawBackground(w->getRect());
    EXPECT_TRUE(m_painter.take().empty());
}

TEST_F(UIWidgetSelfDrawTest, TextScaleIsClampedAndAnEqualValueAsksForNoRepaint)
{
    const UIWidgetPtr w = make("w");
    // The flag belongs to the whole application, so one left set would make the checks for no
    // repaint below fail for the wrong reason.
    ASSERT_FALSE(g_app.isRepaintPending()) << "an earlier test left a frame owed";
    w->setTextScale(1.0f);
    w->setTextScale(std::numeric_limits<float>::quiet_NaN()); // taken as 1
    EXPECT_FALSE(g_app.isRepaintPending()) << "the default, given or reached by clamping, changes nothing";
    w->setTextScale(1.2f);
    EXPECT_TRUE(g_app.isRepaintPending());
    const std::vector<std::pair<float, float>> cases = {
        {2.0f, 1.5f},
        {1.5f, 1.5f},
        {1.49f, 1.49f},
        {0.5f, 0.75f},
        {0.8f, 0.8f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    // Finite values are held between 0.75 and 1.5, but infinity falls back to 1 like NaN rather
    // than to the upper limit.
    for(const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        w->setTextScale(given);
        EXPECT_FLOAT_EQ(w->getTextScale(), stored);
    }
}

TEST_F(UIWidgetSelfDrawTest, TextChangesAreReportedOnceInUpperCaseWhenAsked)
{
    const UIWidgetPtr w = make("w");
    run("w.onTextChange = recorder('change') w.onFontChange = recorder('font')");
    w->setText("abc");
    w->setText("abc");
    // The second argument changes the text without an event. The one event for "abc" ends in a
    // space because the old text it reports was empty.
    w->setText("quiet", true);
    EXPECT_EQ(takeEvents(), Lines{"change w abc "});
    EXPECT_EQ(w->getText(), "quiet");

    w->setTextOnlyUpperCase(true);
    EXPECT_EQ(takeEvents(), Lines{"change w QUIET quiet"});
    w->setText("\xe9t\xe9"); // Latin-1 small letters
    EXPECT_EQ(w->getText(), "\xc9T\xc9");
    takeEvents();
    // Already in upper case, so the text is stored as given, and switching the option on again
    // changes nothing and adds no event.
    w->setText("NONE");
    w->setTextOnlyUpperCase(true);
    EXPECT_EQ(takeEvents(), Lines{"change w NONE \xc9T\xc9"});

    w->setFont("nosuchfont");
    EXPECT_EQ(takeEvents(), Lines{"font w nosuchfont"});
}
