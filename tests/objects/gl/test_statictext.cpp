/*
 * Follows a speech bubble from its first line to its removal from the map, then its look: header,
 * colour, wrapping, font and position. addMessage() takes lines of one speaker and one mode, and
 * each line expires through the dispatcher after a time of its own; the last expiry takes the
 * bubble off the map. Time moves only through the manual clock, so a test must both advance it and
 * pump the dispatcher to see a line go. Drawing is checked through a recording painter, and once
 * through real pixels.
 */
#include "mapobjectsgltest.h"

#include <client/objects/statictext.h>
#include <client/objects/statictextluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

using test::evalLua;

namespace {

using CountedText = test::Counted<StaticText>;

const auto kSay = Qzc::MessageMode(1);
const auto kYell = Qzc::MessageMode(3);

class StaticTextTest : public test::MapObjectsGlTest
{
protected:
    StaticTextPtr placed(const std::string& line, Qzc::MessageMode mode = kSay)
    {
        // The line is added before the text is placed, because addThing() matches the speaker of a
        // new text against the bubbles already at that position.
        StaticTextPtr text(new CountedText);
        EXPECT_TRUE(text->addMessage("Bob", mode, line));
        g_map.addThing(text, Position(100, 100, 7));
        return text;
    }
    static std::vector<std::string> drawn(StaticText& text, const Rect& parent)
    {
        test::TextRecordingPainter painter;
        text.drawText(Point(100, 100), parent);
        return painter.take();
    }

    ManualClock m_clock{1000};
};

} // namespace

TEST_F(StaticTextTest, LinesLiveByTheirLengthAndTwiceAsLongWhenYelled)
{
    // Bytes of the line, mode, lifetime.
    const struct
    {
        size_t bytes;
        Qzc::MessageMode mode;
        int lifetime;
    } cases[] = {{100, kSay, 6000},
                 {10, kSay, 3000},
                 {100, kYell, 12000},
                 {10, Qzc::MessageMode(23), 6000},
                 {10, Qzc::MessageMode(43), 6000},
                 {51, kSay, 3060}};
    // The counter is shared by all tests of the program, so the test compares with its value at
    // the start instead of with 0.
    const int baseline = CountedText::live();
    for(const auto& c : cases) {
        SCOPED_TRACE(c.lifetime);
        StaticTextPtr text = placed(std::string(c.bytes, 'a'), c.mode);
        advanceAndPump(m_clock, c.lifetime - 1, 500);
        EXPECT_EQ(text->getFirstMessage(), std::string(c.bytes, 'a'));
        EXPECT_TRUE(test::isOnMap(text));
        // The last line's expiry queues the removal, which the same poll runs.
        advanceAndPump(m_clock, 1);
        EXPECT_EQ(text->getFirstMessage(), "");
        EXPECT_FALSE(test::isOnMap(text));
        // This drops the test's own reference. The count returns to the baseline only if neither
        // the map nor a pending event still holds the text.
        text = nullptr;
        EXPECT_EQ(CountedText::live(), baseline);
    }
}

TEST_F(StaticTextTest, ALineKeepsItsFirst2048BytesAndLivesByThem)
{
    const StaticTextPtr text = placed(std::string(70000, 'a'));
    EXPECT_EQ(text->getFirstMessage(), std::string(2048, 'a'));
    // The lifetime comes from the 2048 bytes kept, 122,880 ms; the 70,000 bytes passed in would
    // have given 4,200,000 ms.
    advanceAndPump(m_clock, 2048 * 60 - 1, 10000);
    EXPECT_TRUE(test::isOnMap(text));
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(test::isOnMap(text));
}

TEST_F(StaticTextTest, EachLineExpiresOnItsOwnAndATwelfthDropsTheOldest)
{
    StaticTextPtr text = placed("first");
    m_clock.advance(1000);
    for(int i = 2; i <= 11; ++i)
        ASSERT_TRUE(text->addMessage("Bob", kSay, "line " + std::to_string(i)));
    EXPECT_EQ(stdext::split(text->getCachedText().getText(), "\n").size(), 12u) << "header and 11 lines";

    m_clock.advance(1000);
    // A bubble holds 11 lines at most. The twelfth is still accepted and pushes out the oldest, so
    // the split again gives the header and 11 lines.
    ASSERT_TRUE(text->addMessage("Bob", kSay, "line 12"));
    EXPECT_EQ(text->getFirstMessage(), "line 2");
    EXPECT_EQ(stdext::split(text->getCachedText().getText(), "\n").size(), 12u);

    // The expiry of the dropped line was cancelled: line 2 goes at 4000 ms, not at 3000.
    advanceAndPump(m_clock, 1999, 100);
    EXPECT_EQ(text->getFirstMessage(), "line 2");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(text->getFirstMessage(), "line 3");
    EXPECT_EQ(text->getCachedText().getText().rfind("Bob says:\nline 3\n", 0), 0u);
    // Lines 3 to 11 expire together, one a poll, then line 12.
    pumpDispatcher(9);
    EXPECT_EQ(text->getFirstMessage(), "line 12");
    EXPECT_EQ(text->getCachedText().getText(), "Bob says:\nline 12");
    advanceAndPump(m_clock, 1000, 100);
    EXPECT_FALSE(test::isOnMap(text));
}

TEST_F(StaticTextTest, AnotherSpeakerOrModeIsRefused)
{
    StaticTextPtr text(new StaticText);
    ASSERT_TRUE(text->addMessage("Bob", kSay, "hi"));
    // A refused line must leave speaker, mode and text as they were, which the checks below
    // confirm.
    EXPECT_FALSE(text->addMessage("Ann", kSay, "hi"));
    EXPECT_FALSE(text->addMessage("Bob", kYell, "hi"));
    EXPECT_EQ(text->getName(), "Bob");
    EXPECT_EQ(text->getMessageMode(), kSay);
    EXPECT_EQ(text->getFirstMessage(), "hi");
    EXPECT_EQ(text->getCachedText().getText(), "Bob says:\nhi");
    advanceAndPump(m_clock, 3000, 3000);
}

TEST_F(StaticTextTest, HeadersAndColoursByMode)
{
    const Color yellow(239, 239, 0), orange(254, 101, 0), cyan(95, 247, 247);
    const struct
    {
        int mode;
        std::string header;
        Color color;
    } cases[] = {{1, "Bob says:\n", yellow},
                 {2, "Bob whispers:\n", yellow},
                 {3, "Bob yells:\n", yellow},
                 {9, "", orange},
                 {22, "", orange},
                 {23, "", orange},
                 {43, "", orange},
                 {44, "", orange},
                 {10, "Bob says:\n", cyan},
                 {51, "Bob says:\n", cyan}};
    for(const auto& c : cases) {
        StaticTextPtr text(new StaticText);
        ASSERT_TRUE(text->addMessage("Bob", Qzc::MessageMode(c.mode), "abc"));
        // The second line shows that the header is written once for the bubble and not once a
        // line.
        ASSERT_TRUE(text->addMessage("Bob", Qzc::MessageMode(c.mode), "cab"));
        EXPECT_EQ(text->getCachedText().getText(), c.header + "abc\ncab") << c.mode;
        EXPECT_EQ(text->getColor(), c.color) << c.mode;
    }

    test::StdoutCapture log;
    StaticTextPtr unknown(new StaticText);
    // The colour is set beforehand to show that an unknown mode keeps the current one. The line
    // itself is still accepted, without a header, and the mode is logged.
    unknown->setColor(Color::red);
    ASSERT_TRUE(unknown->addMessage("Bob", Qzc::MessageMode(7), "abc"));
    EXPECT_EQ(unknown->getCachedText().getText(), "abc");
    EXPECT_EQ(unknown->getColor(), Color::red);
    EXPECT_EQ(log.count("Unknown speak type: 7"), 1u);
    // Long enough for all bubbles above: three bytes live 3000 ms, or 6000 in the doubled modes.
    advanceAndPump(m_clock, 6000, 6000);
}

TEST_F(StaticTextTest, TheBubbleIsWrappedTo275Pixels)
{
    StaticTextPtr text(new StaticText);
    std::string line;
    for(int i = 0; i < 30; ++i)
        line += "abc ";
    // Mode 44 has no header, so the size measured is that of the line alone. Its 120 bytes also
    // explain the 7200 ms at the end.
    ASSERT_TRUE(text->addMessage("", Qzc::MessageMode(44), line));
    const Size size = text->getCachedText().getTextSize();
    EXPECT_LE(size.width(), 275);
    // The lower bound shows that rows are filled close to the limit before they break.
    EXPECT_GT(size.width(), 250);
    EXPECT_GT(size.height(), 10);
    advanceAndPump(m_clock, 7200, 7200);
}

TEST_F(StaticTextTest, DrawnAboveThePointAndKeptInsideTheParent)
{
    StaticText text;
    text.setText("axxx");
    text.setColor(Color::green);
    // The box expected below follows from this size: left is 100 - 20 / 2 + 20 = 110 and top is
    // 100 - 10 + 5 = 95. An empty parent rectangle moves nothing.
    ASSERT_EQ(text.getCachedText().getTextSize(), Size(20, 10));
    EXPECT_EQ(drawn(text, Rect()),
              (std::vector<std::string>{"setColor " + stdext::to_string(Color::green), "text 110,95,130,105"}));

    // Parent, and where the text's box (right and bottom edges exclusive) ends up.
    const std::pair<Rect, std::string> cases[] = {
        {Rect(0, 0, 800, 600), "text 110,95,130,105"}, {Rect(0, 0, 125, 600), "text 105,95,125,105"},
        {Rect(0, 0, 800, 100), "text 110,90,130,100"}, {Rect(112, 97, 800, 600), "text 112,97,132,107"},
        {Rect(50, 200, 10, 5), "text 50,200,70,210"},
    };
    for(const auto& [parent, box] : cases)
        EXPECT_EQ(drawn(text, parent).back(), box) << RecordingPainter::rectText(parent);
}

TEST_F(StaticTextTest, FontsByNameWithTheDefaultForAnUnknownOne)
{
    write("fonts/wide.qzfont", "Font\n  name: wide\n  texture: sheet\n  height: 10\n  glyph-size: 8 10\n"
                               "  fixed-glyph-width: 8\n");
    ASSERT_TRUE(g_fonts.importFont("/fonts/wide"));
    g_fonts.setDefaultFont("wide");
    StaticText text;
    text.setText("ab");
    // "ab" is 12 pixels wide here and 16 in the fixed 8 pixel font, so a new text does not take up
    // the changed default font.
    EXPECT_EQ(text.getCachedText().getTextSize(), Size(12, 10));
    text.setFont("wide");
    EXPECT_EQ(text.getCachedText().getTextSize(), Size(16, 10));
    // Switches away from "wide" first; otherwise the last check could not tell the fallback to the
    // default from a font that was simply left unchanged.
    text.setFont("verdana-11px-rounded");
    test::StdoutCapture log;
    text.setFont("missing");
    EXPECT_EQ(text.getCachedText().getFont()->getName(), "wide");
}

TEST_F(StaticTextTest, LuaClass)
{
    registerThingLuaFunctions();
    registerStaticTextLuaFunctions();
    test::runLua("t = StaticText.create('x', 2)");
    EXPECT_EQ(evalLua("t:isStaticText()"), "true");
    EXPECT_EQ(evalLua("t:addMessage('Bob', 51, 'hi')"), "true");
    EXPECT_EQ(evalLua("t:addMessage('Ann', 51, 'hi')"), "false");
    EXPECT_EQ(evalLua("t:getColor().r .. ' ' .. t:getColor().g .. ' ' .. t:getColor().b"), "95 247 247");
    test::runLua("t:setColor('#ff0000') t:setText('ab') t:setFont('verdana-11px-rounded')");
    EXPECT_EQ(evalLua("t:getColor().r .. ' ' .. t:getColor().g"), "255 0");
    // Lua holds the text until it is collected, and the line added above still has its expiry
    // pending, which the pump then runs.
    test::runLua("t = nil collectgarbage()");
    advanceAndPump(m_clock, 3000, 3000);
}

TEST_F(StaticTextTest, OneBubbleOnMesa)
{
    StaticTextPtr text(new StaticText);
    ASSERT_TRUE(text->addMessage("", Qzc::MessageMode(51), "www"));
    ASSERT_EQ(text->getCachedText().getText(), " says:\nwww");
    g_painter->clear(Color::black);
    text->drawText(Point(200, 200), Rect(0, 0, kWidth, kHeight));
    const Size size = text->getCachedText().getTextSize();
    // The lines are centred in the box; "www" is the second line, 26 pixels wide.
    const int top = 200 - size.height() + 5;
    const int left = 200 - size.width() / 2 + 20 + (size.width() - 26) / 2;
    EXPECT_THAT(pixel(left, top + 12), NearRgb(rgba(Color(95, 247, 247)), 8));
    EXPECT_THAT(pixel(left - 1, top + 12), NearRgb(rgba(Color::black), 8));
    EXPECT_THAT(pixel(left + 7, top + 21), NearRgb(rgba(Color(95, 247, 247)), 8));
    EXPECT_THAT(pixel(left + 8, top + 12), NearRgb(rgba(Color::black), 8));
    advanceAndPump(m_clock, 3000, 3000);
}

TEST_F(StaticTextTest, TheSameSpeakersNextLineJoinsTheBubbleOnTheMap)
{
    const int baseline = CountedText::live();
    StaticTextPtr bubble = placed("hello");
    m_clock.advance(1000);
    StaticTextPtr next(new CountedText);
    // Said 1000 ms after "hello", so the two lines expire at 3000 and 4000 ms, counted from the
    // first.
    next->addMessage("Bob", kSay, "again");
    g_map.addThing(next, Position(100, 100, 7));
    EXPECT_FALSE(test::isOnMap(next));
    EXPECT_EQ(bubble->getCachedText().getText(), "Bob says:\nhello\nagain");
    StaticTextPtr other(new CountedText);
    other->addMessage("Ann", kSay, "hi");
    // Another speaker at the same position gets a bubble of its own, hence two texts in the map's
    // list.
    g_map.addThing(other, Position(100, 100, 7));
    EXPECT_TRUE(test::isOnMap(other));
    EXPECT_EQ(g_map.getStaticTexts().size(), 2u);

    // The joined line keeps its own lifetime, counted from when it was said.
    advanceAndPump(m_clock, 2000, 100);
    EXPECT_EQ(bubble->getCachedText().getText(), "Bob says:\nagain");
    advanceAndPump(m_clock, 1000, 100);
    EXPECT_TRUE(g_map.getStaticTexts().empty());
    // The text that was not placed lets go of its own line as well, and nothing holds it.
    advanceAndPump(m_clock, 1000, 100);
    bubble = next = other = nullptr;
    EXPECT_EQ(CountedText::live(), baseline);
}
