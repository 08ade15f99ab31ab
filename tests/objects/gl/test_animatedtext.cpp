/*
 * Checks how a rising text moves, fades, stacks and leaves the map, by stepping a manual clock and
 * drawing into a painter that records its calls. Texts go onto the map at the clock's current
 * time, at one shared position, so several in one test stack. Moving the clock alone changes what
 * is drawn; the pending removals run only when the dispatcher is pumped as well. A test that shows
 * a text therefore ends by pumping past that text's second, so nothing stays scheduled.
 */
#include "mapobjectsgltest.h"

#include <client/objects/animatedtext.h>
#include <tests/support/dispatcherpump.h>

namespace {

using CountedText = test::Counted<AnimatedText>;

class AnimatedTextTest : public test::MapObjectsGlTest
{
protected:
    // A text of 20 x 10 pixels in the generated font, shown on the map at the clock's time.
    AnimatedTextPtr shown(int color = 215)
    {
        // The counted type lets live() show when the object is really freed.
        AnimatedTextPtr text(new CountedText);
        text->setColor(color);
        text->setText("axxx");
        g_map.addThing(text, Position(100, 100, 7));
        return text;
    }
    // Gives the colour line and then the box, so [1] is the box; the list is empty when the text
    // is not drawn.
    static std::vector<std::string> drawn(const AnimatedTextPtr& text, const Rect& visible = Rect(0, 0, 800, 600))
    {
        test::TextRecordingPainter painter;
        text->drawText(Point(100, 100), visible);
        return painter.take();
    }
    static std::string colorLine(const Color& color) { return "setColor " + stdext::to_string(color); }

    ManualClock m_clock{1000};
};

} // namespace

TEST_F(AnimatedTextTest, RisesFromBelowThePointAndFadesInTheLastSixth)
{
    AnimatedTextPtr text = shown(1);
    ASSERT_EQ(text->getCachedText().getTextSize(), Size(20, 10));
    EXPECT_EQ(text->getCachedText().getFont()->getName(), "verdana-11px-rounded");

    // x = 100 - 20 / 2 + 24; y = 100 + 8 - 48 per second.
    m_clock.advance(500);
    const Color blue(0, 0, 51);
    EXPECT_EQ(drawn(text), (std::vector<std::string>{colorLine(blue), "text 114,84,134,94"}));

    // 108 - 43.2 is truncated.
    m_clock.advance(400);
    const std::vector<std::string> late = drawn(text);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[1], "text 114,64,134,74");

    // The offset is added to the place just checked: 114 - 4 = 110 and 64 + 12 = 76.
    text->setOffset(Point(-4, 12));
    EXPECT_EQ(drawn(text)[1], "text 110,76,130,86");
    advanceAndPump(m_clock, 100);
}

TEST_F(AnimatedTextTest, KeepsTheFirst255Bytes)
{
    AnimatedText text;
    text.setText(std::string(1000, 'a'));
    EXPECT_EQ(text.getCachedText().getText(), std::string(255, 'a'));
}

TEST_F(AnimatedTextTest, FadedColourAndTheSlantedDrift)
{
    AnimatedTextPtr text = shown(215);
    m_clock.advance(900);
    test::TextRecordingPainter painter;
    text->drawText(Point(100, 100), Rect(0, 0, 800, 600));
    // The fade starts at 5/6 of the second, so at 0.9 s the alpha is (1 - 0.9) * 6 = 0.6.
    EXPECT_NEAR(painter.getColor().aF(), 0.6f, 1e-4);
    EXPECT_EQ(painter.getColor().r(), 255);

    // With the feature the text drifts left by 8 t^2 + 4 t (t in seconds): 4 pixels at 0.5 s.
    g_game.enableFeature(Qzc::SlantedRisingText);
    // Turns the clock back to half a second after the text appeared at 1000. The drift is 8 * 0.25
    // + 4 * 0.5 = 4, so x goes from 114 to 110.
    m_clock.setMillis(1500);
    EXPECT_EQ(drawn(text)[1], "text 110,84,130,94");
    advanceAndPump(m_clock, 500);
}

TEST_F(AnimatedTextTest, ATextCrossingTheVisibleEdgeIsNotDrawn)
{
    AnimatedTextPtr text = shown();
    m_clock.advance(500);
    // The text covers 114..133 x 84..93.
    EXPECT_EQ(drawn(text, Rect(114, 84, 20, 10)).size(), 2u);
    // Each of these rectangles cuts off one pixel line of the text: the first ends at column 132,
    // the next starts at row 85, the last at column 115.
    EXPECT_TRUE(drawn(text, Rect(0, 0, 133, 600)).empty());
    EXPECT_TRUE(drawn(text, Rect(0, 85, 800, 600)).empty());
    EXPECT_TRUE(drawn(text, Rect(115, 0, 800, 600)).empty());
    advanceAndPump(m_clock, 500);
}

TEST_F(AnimatedTextTest, EightBitColourCodes)
{
    AnimatedText text;
    EXPECT_EQ(text.getColor(), Color::white);
    // Codes 0 to 215 are 36 r + 6 g + b, with levels 0 to 5 in steps of 51: 180 is 5 * 36, full
    // red. The codes outside that range give black.
    const std::pair<int, Color> cases[] = {{215, Color(255, 255, 255)}, {0, Color(0, 0, 0)},  {216, Color(0, 0, 0)},
                                           {255, Color(0, 0, 0)},       {1, Color(0, 0, 51)}, {36, Color(51, 0, 0)},
                                           {6, Color(0, 51, 0)},        {-1, Color(0, 0, 0)}, {180, Color(255, 0, 0)}};
    for(const auto& [code, color] : cases) {
        text.setColor(code);
        EXPECT_EQ(text.getColor(), color) << code;
    }
}

TEST_F(AnimatedTextTest, LeavesTheMapASecondAfterAppearingAndIsReleased)
{
    const int baseline = CountedText::live();
    AnimatedTextPtr text = shown();
    advanceAndPump(m_clock, 999, 100);
    EXPECT_TRUE(test::isOnMap(text));
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(test::isOnMap(text));
    // The map has let go by now, so this is the last reference and the count must fall back.
    text = nullptr;
    EXPECT_EQ(CountedText::live(), baseline);
}

TEST_F(AnimatedTextTest, TextsAtOnePositionStackOnTheMap)
{
    // The second arrives 100 ms after the first (12 - 4.8 up), the third 100 ms after that
    // (capped at 12), the fourth 300 ms later (no rise added).
    AnimatedTextPtr first = shown();
    m_clock.advance(100);
    AnimatedTextPtr second = shown();
    EXPECT_EQ(second->getOffset(), Point(0, 7));
    m_clock.advance(100);
    AnimatedTextPtr third = shown();
    EXPECT_EQ(third->getOffset(), Point(0, 12));
    m_clock.advance(300);
    AnimatedTextPtr fourth = shown();
    EXPECT_EQ(fourth->getOffset(), Point(0, 12));
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 4u);

    // The stacked text is drawn that much lower, from its own start.
    m_clock.advance(500);
    // A lone text is at 84 after half a second; the offset of 12 makes it 96.
    EXPECT_EQ(drawn(fourth)[1], "text 114,96,134,106");
    advanceAndPump(m_clock, 1000, 100);
    EXPECT_TRUE(g_map.getAnimatedTexts().empty());
}

TEST_F(AnimatedTextTest, ATextDroppedToMakeRoomIsLetGoAtOnce)
{
    const int baseline = CountedText::live();
    AnimatedTextPtr first = shown();
    // With the first text this is one more than the map holds, so the oldest has to go.
    for(size_t i = 0; i < Map::kMaxAnimatedTexts; ++i)
        shown();
    EXPECT_FALSE(test::isOnMap(first));
    // Its pending removal no longer holds it for the rest of its second.
    EXPECT_EQ(first->getUseCount(), 1);
    first = nullptr;
    EXPECT_EQ(CountedText::live(), baseline + static_cast<int>(Map::kMaxAnimatedTexts));
    advanceAndPump(m_clock, 1000, 100);
    EXPECT_EQ(CountedText::live(), baseline);
}
