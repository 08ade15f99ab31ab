/*
 * Checks how a text edit turns its text into glyph positions, a scroll offset and painter calls.
 * Tests build an edit through the fixture, change it with setters, then read back offsets and
 * sizes, ask which character lies under a screen point, or draw it. The expected numbers share one
 * geometry: the edit starts at (100, 50) and is 50 x 20 unless a rect is passed, and glyphs are 6
 * wide and 7 apart, so n of them span 7n - 1. Draws are judged from recorded calls, vertex counts
 * or, in the last test, real pixels.
 */
#include "texteditfixture.h"

#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>
#include <tests/support/recordingpainter.h>

namespace {

using Layout = TextEditTest;

int count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Keeps the vertex count of the last textured draw, to see which glyphs a draw holds.
class GlyphCountingPainter : public RecordingPainter
{
public:
    // Each textured draw overwrites the count, so with a selection the value left would be that of
    // the selected glyphs, which are drawn last. The base call keeps the recording working.
    void drawTextureCoords(CoordsBuffer& coordsBuffer, const TexturePtr& texture) override
    {
        lastVertexCount = coordsBuffer.getVertexCount();
        RecordingPainter::drawTextureCoords(coordsBuffer, texture);
    }
    uint32 lastVertexCount = 0;
};

} // namespace

TEST_F(Layout, HiddenTextIsShownAsStars)
{
    const UITextEditPtr edit = make("abcde");
    edit->setTextHidden(true);
    EXPECT_EQ(edit->getDisplayedText(), "*****");
    EXPECT_EQ(edit->getDrawText(), "*****");
    EXPECT_EQ(edit->getText(), "abcde");
    edit->setTextHidden(false);
    EXPECT_EQ(edit->getDrawText(), "abcde");
}

TEST_F(Layout, GlyphsAreLaidOutInThePaddingRect)
{
    const UITextEditPtr edit = make("");
    edit->setPadding(2);
    edit->setText("abc");
    edit->setCursorPos(-1);
    // The text box is 3 glyphs wide and 13 high; the area is 46 x 16.
    EXPECT_EQ(edit->getTextVirtualSize(), Size(46, 16));
    // A text smaller than the area does not shrink the total, which takes the larger of the two in
    // each direction: 20 against 46 wide, 13 against 16 high.
    EXPECT_EQ(edit->getTextTotalSize(), Size(46, 16));
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    for(int i = 0; i < 3; ++i)
        EXPECT_EQ(edit->getTextPos(glyphRect(i, Point(102, 52)).topLeft()), i) << i;

    // A text wider than the area reports its own width.
    edit->setText("abcdefghij");
    EXPECT_EQ(edit->getTextTotalSize(), Size(69, 16));
}

TEST_F(Layout, CursorPastTheRightEdgeScrollsTheWindow)
{
    const UITextEditPtr edit = make("abcdefghij");
    // The cursor glyph (9) ends at 68; the window is 50 wide, so the first glyph whose left edge
    // less the spacing is at least 18 comes first: glyph 3 at 21.
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(21, 0));
    // Points are mapped back through the offset: x 100 is 0 in the area and 21 in the text, glyph
    // 3, and x 142 is 42 + 21 = 63, glyph 9.
    EXPECT_EQ(edit->getTextPos(Point(100, 55)), 3) << "glyph 3 now starts the area";
    EXPECT_EQ(edit->getTextPos(Point(142, 55)), 9);

    // Back to the start scrolls back; a move inside the window does not scroll.
    edit->setCursorPos(0);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    // The cursor is judged by the glyph before it. At 6 that is glyph 5, which ends at 40, inside
    // the window. At 8 it is glyph 7, which ends at 54, 4 too far, so glyph 1 at 7 comes first.
    edit->setCursorPos(6);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    edit->setCursorPos(8);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(7, 0));

    // An offset set by a script stays, and the cursor is then out of range.
    edit->setTextVirtualOffset(Point(40, 0));
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(40, 0));
    edit->setCursorPos(1);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0)) << "an edit brings the cursor back";
}

TEST_F(Layout, CursorBelowTheAreaScrollsToItsLine)
{
    const UITextEditPtr edit = make("");
    edit->setMultiline(true);
    // Lines 12 apart; the third line's glyphs run from 27 to 36, below the 20 high window.
    edit->setText("ab\ncd\nef");
    // -1 puts the cursor at the end of the text, here on the third line. The offset moves by whole
    // lines, 2 x 12 = 24, and not just by the 17 that would bring row 36 into view.
    edit->setCursorPos(-1);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 24));
    EXPECT_EQ(edit->getTextTotalSize(), Size(50, 37));
    EXPECT_EQ(edit->getTextPos(Point(101, 55)), 6) << "the third line now starts the area";
    edit->setCursorPos(1);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
}

TEST_F(Layout, TextAreaEventsOnlyWhenTheAreaChanges)
{
    const UITextEditPtr edit = make("");
    run(R"(
        function edit.onTextAreaUpdate(self, offset, size, total)
            table.insert(events, offset.x .. ',' .. offset.y .. ' ' .. size.width .. 'x' .. size.height .. ' ' ..
                                 total.width .. 'x' .. total.height)
        end
    )");
    edit->appendText("abc");
    edit->appendText("d");
    EXPECT_EQ(eval("#events"), "0") << "the text fits the area";
    // Six characters go in by one call and one event is expected, holding the final state: a 69
    // wide text in a 50 wide window, with the cursor at the end pulling the offset to 21.
    edit->appendText("efghij");
    EXPECT_EQ(eval("table.concat(events, ';')"), "21,0 50x20 69x20");
}

TEST_F(Layout, RightAlignedWideTextIsShiftedLeftBeforeTheWindow)
{
    const UITextEditPtr edit = make("abcdefghij");
    edit->setTextAlign(Fw::AlignRight);
    // Building the edit left the window scrolled to the cursor at the end, so the offset is put
    // back to 0 to see the alignment shift alone.
    edit->setTextVirtualOffset(Point(0, 0));
    // Shifted by 50 - 69 = -19: glyph 3 (at 21) lands at 2 in the area.
    EXPECT_EQ(edit->getTextPos(Point(102, 55)), 3);
}

TEST_F(Layout, TextPositionAboveBelowAndRightOfTheLines)
{
    const UITextEditPtr edit = make("", Rect(100, 50, 50, 40));
    edit->setMultiline(true);
    edit->setText("ab\ncd");
    struct Case
    {
        Point point;
        int pos;
    };
    // A point above the text gives its start and one below gives its end, 5. Right of a line gives
    // the end of that line, which is 2 for the first. At (106, 55) x is 6, the gap after glyph 0,
    // which counts for glyph 1.
    for(const Case& c : {Case{{101, 40}, 0}, Case{{101, 89}, 5}, Case{{130, 55}, 2}, Case{{130, 70}, 5},
                         Case{{101, 70}, 3}, Case{{106, 55}, 1}, Case{{99, 55}, 0}}) {
        EXPECT_EQ(edit->getTextPos(c.point), c.pos) << c.point.x << "," << c.point.y;
    }
    edit->setText("");
    EXPECT_EQ(edit->getTextPos(Point(101, 55)), -1);
}

TEST_F(Layout, DrawsTextSelectionAndABlinkingCursor)
{
    const UITextEditPtr edit = make("abc");
    edit->updateState(Fw::ActiveState);
    edit->blinkCursor();
    // While it lives, the recording painter receives the draws of the edit. take hands over the
    // lines so far and empties the list, so each check sees just the draws since the one before.
    RecordingPainter painter;
    const Rect cursor(glyphRect(2).right(), glyphRect(2).top(), 1, kGlyphHeight);
    const std::string cursorLine = "drawFilledRect " + RecordingPainter::rectText(cursor);

    edit->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(painter.take(), (std::vector<std::string>{"setColor #ffffffff", "drawTextureCoords", "setColor #ffffffff",
                                                        cursorLine, "setColor #ffffffff"}));
    edit->drawSelf(Fw::BackgroundPane);
    EXPECT_TRUE(painter.take().empty()) << "the text edit draws in the foreground pane only";

    // Lit up to 333 ms, dark up to 665, and at 666 the next cycle starts lit.
    for(const auto& [at, lit] :
        std::vector<std::pair<int, bool>>{{333, true}, {334, false}, {665, false}, {666, false}}) {
        // Times are set from 1000, where the cycle began. The cursor is expected to be still dark
        // in the draw at 666 and lit in the one a millisecond later.
        m_clock.setMillis(1000 + at);
        edit->drawSelf(Fw::ForegroundPane);
        EXPECT_EQ(count(painter.take(), cursorLine), lit ? 1 : 0) << at;
    }
    m_clock.advance(1);
    edit->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(count(painter.take(), cursorLine), 1);

    // A selection is filled and drawn again in its colours; the cursor takes the selection colour.
    edit->setSelection(1, 3);
    edit->setSelectionColor(Color::red);
    edit->setSelectionBackgroundColor(Color::blue);
    edit->blinkCursor();
    edit->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(painter.take(), (std::vector<std::string>{"setColor #ffffffff", "drawTextureCoords", "setColor #0000ffff",
                                                        "drawFillCoords", "setColor #ff0000ff", "drawTextureCoords",
                                                        "setColor #ff0000ff", cursorLine, "setColor #ffffffff"}));

    // Transparent text hides the text and a cursor outside the selection, not the selection.
    edit->setColor(Color::alpha);
    // The range 0 to 1 leaves the cursor at 3 outside. The first text draw is skipped altogether,
    // but the cursor's rectangle is still issued, in the transparent text colour.
    edit->setSelection(0, 1);
    edit->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(painter.take(),
              (std::vector<std::string>{"setColor #0000ffff", "drawFillCoords", "setColor #ff0000ff",
                                        "drawTextureCoords", "setColor #00000000", cursorLine, "setColor #ffffffff"}));
}

TEST_F(Layout, TextChangedWhileInvisibleIsDrawnWhenItBecomesVisible)
{
    const UITextEditPtr edit = make("abc");
    GlyphCountingPainter painter;
    edit->drawSelf(Fw::ForegroundPane);
    const uint32 perGlyph = painter.lastVertexCount / 3;
    ASSERT_GT(perGlyph, 0u);

    edit->setColor(Color::alpha);
    edit->setText("abcdef");
    // This draw with transparent text must not count the new text as done. If it marked the glyphs
    // current without building them, the last draw would still hold three of them and not six.
    edit->drawSelf(Fw::ForegroundPane);
    edit->setColor(Color::white);
    edit->drawSelf(Fw::ForegroundPane);
    EXPECT_EQ(painter.lastVertexCount, 6 * perGlyph);
}

TEST_F(Layout, CursorIsNotDrawnWhenDisabledInactiveOrScrolledAway)
{
    const UITextEditPtr edit = make("abcdefghij");
    edit->updateState(Fw::ActiveState);
    RecordingPainter painter;
    auto drawsCursor = [&] {
        // Starting the cycle again before each draw rules out the dark phase as the reason for a
        // missing cursor.
        edit->blinkCursor();
        edit->drawSelf(Fw::ForegroundPane);
        const std::vector<std::string> calls = painter.take();
        return std::any_of(calls.begin(), calls.end(),
                           [](const std::string& line) { return line.rfind("drawFilledRect", 0) == 0; });
    };
    EXPECT_TRUE(drawsCursor());
    edit->setTextVirtualOffset(Point(0, 0));
    EXPECT_FALSE(drawsCursor()) << "the cursor glyph is outside the window";
    edit->setCursorPos(2);
    EXPECT_TRUE(drawsCursor());
    edit->setCursorVisible(false);
    EXPECT_FALSE(drawsCursor());
    edit->setCursorVisible(true);
    edit->setEnabled(false);
    EXPECT_FALSE(drawsCursor());
    edit->setEnabled(true);
    edit->updateState(Fw::ActiveState);
    EXPECT_TRUE(drawsCursor());

    const UIWidgetPtr parent(new UIWidget);
    m_made.push_back(parent);
    parent->addChild(edit);
    parent->addChild(UIWidgetPtr(new UIWidget));
    // Focusing the sibling takes the active state from an edit that is still enabled, with its
    // cursor visible and inside the window.
    parent->focusChild(parent->getLastChild(), Fw::ActiveFocusReason);
    EXPECT_FALSE(edit->isActive());
    EXPECT_FALSE(drawsCursor());
}

TEST_F(Layout, StyleKeysSetTheFields)
{
    const UITextEditPtr edit = make("");
    const QZMLNodePtr style = QZMLNode::create("TextEdit");
    for(const auto& [key, value] :
        std::vector<std::pair<std::string, std::string>>{{"text", "hello"},
                                                         {"text-hidden", "true"},
                                                         {"shift-navigation", "true"},
                                                         {"multiline", "true"},
                                                         {"max-length", "12"},
                                                         {"editable", "false"},
                                                         {"selectable", "false"},
                                                         {"selection-color", "red"},
                                                         {"selection-background-color", "#00ff00"},
                                                         {"selection", "1 3"},
                                                         {"cursor-visible", "false"},
                                                         {"change-cursor-image", "false"},
                                                         {"auto-scroll", "false"}})
        style->addChild(QZMLNode::create(key, value));
    edit->onStyleApply("TextEdit", style);
    EXPECT_EQ(edit->getText(), "hello");
    EXPECT_EQ(edit->getCursorPos(), 5);
    EXPECT_EQ(edit->getDisplayedText(), "*****");
    EXPECT_TRUE(edit->isShiftNavigation());
    EXPECT_TRUE(edit->isMultiline());
    EXPECT_EQ(edit->getMaxLength(), 12u);
    EXPECT_FALSE(edit->isEditable());
    EXPECT_FALSE(edit->isSelectable());
    EXPECT_EQ(edit->getSelectionColor(), Color::red);
    EXPECT_EQ(edit->getSelectionBackgroundColor(), Color::green);
    // The selection is expected although the same style turns selectable off. It returns the real
    // characters 1 and 2, while the displayed text is stars.
    EXPECT_EQ(edit->getSelection(), "el");
    EXPECT_FALSE(edit->isCursorVisible());
    EXPECT_FALSE(edit->isChangingCursorImage());
    EXPECT_FALSE(edit->isAutoScroll());

    const QZMLNodePtr shown = QZMLNode::create("TextEdit");
    shown->addChild(QZMLNode::create("text-hidden", "false"));
    edit->onStyleApply("TextEdit", shown);
    EXPECT_EQ(edit->getDisplayedText(), "hello");

    const QZMLNodePtr bad = QZMLNode::create("TextEdit");
    bad->addChild(QZMLNode::create("max-length", "many"));
    EXPECT_THROW(edit->onStyleApply("TextEdit", bad), stdext::exception);
}

TEST_F(Layout, AutoResizeFollowsTheLaidOutTextAndTheLookIsDrawnUnderIt)
{
    const UITextEditPtr edit = make("");
    edit->setPadding(2);
    edit->setTextHorizontalAutoResize(true);
    edit->setText("abcd");
    EXPECT_EQ(edit->getRect(), Rect(100, 50, 27 + 4, 20)) << "four glyphs and the side paddings";
    edit->setTextHidden(true);
    edit->appendText("e");
    EXPECT_EQ(edit->getWidth(), 34 + 4);

    edit->setBackgroundColor(Color::red);
    edit->setBorderWidth(1);
    RecordingPainter painter;
    edit->drawSelf(Fw::ForegroundPane);
    const std::vector<std::string> calls = painter.take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "setColor #ff0000ff");
    EXPECT_EQ(calls[1], "drawFilledRect " + RecordingPainter::rectText(edit->getRect()));
    // This line is the top border, one pixel high, from x 100 to 100 + 38 - 1 = 137. Were it
    // missing, the first search would give the end and the check would fail.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "drawFilledRect 100,50,137,50"),
              std::find(calls.begin(), calls.end(), "drawTextureCoords"))
        << "the border comes before the glyphs";
}

// The glyph sheet's 'a' is opaque in its first 5 columns of 6. Scrolled by a script to 23, the
// fourth 'a' (laid out at 21) loses its first 2 columns at the area's left edge.
TEST_F(Layout, PixelsOfAScrolledTextAndItsCursor)
{
    const UITextEditPtr edit = make("aaaaaaaaaa");
    edit->updateState(Fw::ActiveState);
    edit->setTextVirtualOffset(Point(23, 0));
    edit->blinkCursor();
    m_painter->clear(Color::black);
    edit->drawSelf(Fw::ForegroundPane);
    glFinish();
    const Pixel white{255, 255, 255, 255};
    const Pixel black{0, 0, 0, 255};
    auto rgb = [this](int x, int y) {
        Pixel p = pixel(x, y);
        p[3] = 255;
        return p;
    };
    // Glyph 3 is opaque from 21 to 25 in the text; less 23 that is -2 to 2, so 100 to 102 stay
    // white. 103 is its clear sixth column and 104 the gap, then glyph 4 from 28 fills 105 to 109.
    for(const auto& [x, expected] : std::vector<std::pair<int, Pixel>>{{99, black},
                                                                       {100, white},
                                                                       {102, white},
                                                                       {103, black},
                                                                       {104, black},
                                                                       {105, white},
                                                                       {109, white},
                                                                       {110, black}})
        EXPECT_EQ(rgb(x, 57), expected) << x;
    EXPECT_EQ(rgb(100, 52), black) << "above the glyphs";
    // The last glyph sits at 63 - 23 + 100 = 140..145; the cursor is the column at its right edge.
    EXPECT_EQ(rgb(145, 57), white);
    EXPECT_EQ(rgb(146, 57), black);
    // Without clearing, the cursor pixel of the earlier draw would stay. The 400 ms fall in the
    // dark part of the cycle, 334 to 665.
    m_painter->clear(Color::black);
    m_clock.advance(400);
    edit->drawSelf(Fw::ForegroundPane);
    glFinish();
    EXPECT_EQ(rgb(144, 57), white) << "the glyph stays";
    EXPECT_EQ(rgb(145, 57), black) << "the cursor is dark";
}
