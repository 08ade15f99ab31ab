/*
 * Checks how a plain widget sizes itself to its text, wraps it, colours it and scales it. Expected
 * sizes are measured with the default font through textSize, so they are not tied to fixed font
 * metrics. Drawing is checked by pixels where the colour matters and by recorded calls where the
 * sequence or the mere presence of a draw does.
 */
#include "uigltest.h"

#include <algorithm>

#include <framework/graphics/fontmanager.h>
#include <tests/support/recordingpainter.h>

namespace {

class UIWidgetTextTest : public UIGlTest
{
protected:
    static Size textSize(const std::string& text) { return g_fonts.getDefaultFont()->calculateTextRectSize(text); }
};

} // namespace

TEST_F(UIWidgetTextTest, AWidgetWithoutASizeTakesItsTextsPlusPaddingsAndOffset)
{
    // The second corner is one less than the first, so the size is 0 x 0. Paddings go in before
    // the text, as the widget keeps its size once it has one: 1 + 2 = 3 is added to the width and
    // 3 + 4 = 7 to the height.
    const UIWidgetPtr w = make(Rect(Point(5, 5), Point(4, 4)));
    w->setPaddingLeft(1);
    w->setPaddingRight(2);
    w->setPaddingTop(3);
    w->setPaddingBottom(4);
    w->setText("abc");
    const Size text = textSize("abc");
    ASSERT_GT(text.width(), 0);
    EXPECT_EQ(w->getRect(), Rect(5, 5, text.width() + 3, text.height() + 7));
    // The offset counts too; any text update sizes a widget without a size.
    const UIWidgetPtr offset = make(Rect(Point(0, 0), Point(-1, -1)));
    offset->setTextOffset(Point(2, 1));
    EXPECT_EQ(offset->getSize(), Size(textSize("").width() + 2, textSize("").height() + 1));
    // A sized widget keeps its size unless it asks to follow the text.
    w->setSize(Size(100, 50));
    w->setText("abcabc");
    EXPECT_EQ(w->getSize(), Size(100, 50));
    w->setTextOffset(Point(0, 0));
    w->setTextHorizontalAutoResize(true);
    EXPECT_EQ(w->getSize(), Size(textSize("abcabc").width() + 3, 50));
}

TEST_F(UIWidgetTextTest, WrappingKeepsTheWidthAndGrowsTheHeightWhenAsked)
{
    const std::string text = "aaa bbb ccc";
    const UIWidgetPtr w = make(Rect(0, 0, 30, 10));
    w->setTextWrap(true);
    w->setTextAutoResize(true);
    const std::string wrapped = g_fonts.getDefaultFont()->wrapText(text, 30);
    ASSERT_NE(wrapped.find('\n'), std::string::npos) << "the text must need wrapping at 30";
    w->setText(text);
    EXPECT_EQ(w->getDrawText(), wrapped);
    EXPECT_EQ(w->getSize(), Size(30, textSize(wrapped).height()));

    // Without wrapping the width follows the one-line text.
    w->setTextWrap(false);
    EXPECT_EQ(w->getDrawText(), text);
    EXPECT_EQ(w->getSize(), textSize(text));
}

TEST_F(UIWidgetTextTest, TextIsDrawnInTheWidgetColourUnlessItIsFullyClear)
{
    const UIWidgetPtr w = make(Rect(0, 0, 60, 20));
    w->setText("www");
    w->setTextAlign(Fw::AlignTopLeft);
    w->setColor(Color::green);
    drawAlone(w);
    // The sheet's glyph "w" is opaque over its 8 x 10 cell, the text drawn from the corner
    // down by the font's y offset.
    EXPECT_THAT(pixel(1, 5), NearRgb(rgba(Color::green), 0));

    w->setColor(Color(0.0f, 1.0f, 0.0f, 0.0f));
    drawAlone(w);
    EXPECT_THAT(pixel(1, 5), NearRgb(rgba(Color::black), 0));
    // A faint one is still drawn.
    w->setColor(Color(0.0f, 1.0f, 0.0f, 0.001f));
    // An alpha of 0.001 changes nothing that an 8-bit pixel could show, so the draw call is looked
    // for instead.
    RecordingPainter recording;
    w->drawText(w->getRect());
    const std::vector<std::string> calls = recording.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "drawTextureCoords"), calls.end());
}

TEST_F(UIWidgetTextTest, AScaledTextIsLaidOutSmallerAndDrawnMagnifiedFromTheCorner)
{
    const UIWidgetPtr w = make(Rect(10, 10, 60, 20));
    w->setText("ab");
    w->setTextScale(1.5f);
    RecordingPainter recording;
    w->drawText(w->getRect());
    // The scale must sit between saving and restoring the state, or it would carry over to
    // whatever is drawn next. At scale 1 these calls are left out.
    EXPECT_EQ(recording.take(), (std::vector<std::string>{"saveState", "scale", "translate",
                                                          "setColor " + stdext::to_string(Color::white),
                                                          "drawTextureCoords", "restoreSavedState"}));
    w->setTextScale(1.0f);
    w->drawText(w->getRect());
    EXPECT_EQ(recording.take(),
              (std::vector<std::string>{"setColor " + stdext::to_string(Color::white), "drawTextureCoords"}));
}
