#include "glyphsheettest.h"

#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/texturemanager.h>
#include <framework/stdext/exception.h>
#include <tests/platform/logcapture.h>

namespace {

using BitmapFontTest = GlyphSheetTest;

// The destination and sheet rectangles of each quad of the buffer, inclusive.
std::vector<std::pair<Rect, Rect>> quads(const CoordsBuffer& buffer)
{
    auto rectAt = [](const float* v) {
        return Rect(Point(int(v[0]), int(v[1])), Point(int(v[10]) - 1, int(v[11]) - 1));
    };
    std::vector<std::pair<Rect, Rect>> result;
    for(uint32 q = 0; q < buffer.getVertexCount() / 6; ++q)
        result.emplace_back(rectAt(buffer.getVertexData() + q * 12), rectAt(buffer.getTextureCoordData() + q * 12));
    return result;
}

TEST_F(BitmapFontTest, GlyphWidthsAreMeasuredFromTheSheet)
{
    const BitmapFontPtr font = loadFont("  space-width: 4\n");
    const Size* sizes = font->getGlyphsSize();
    const std::pair<int, int> widths[] = {{'a', 5}, {'b', 6}, {'i', 3}, {'w', 8}, {'z', 8},
                                          {32, 4},  {160, 4}, {127, 1}, {10, 1}};
    for(const auto& [code, width] : widths)
        EXPECT_EQ(sizes[code].width(), width) << code;
    EXPECT_EQ(sizes[uint8_t('a')].height(), 10);
    EXPECT_EQ(sizes[10].height(), 10);
    // Below the first glyph nothing is known.
    EXPECT_EQ(sizes[31], Size(-1, -1));

    // The sheet rectangle of 'i' (code 105: cell 73, column 9, row 4).
    EXPECT_EQ(font->getGlyphsTextureCoords()[uint8_t('i')], Rect(Point(72, 40), Point(74, 49)));
    EXPECT_EQ(font->getGlyphSpacing(), Size(1, 2));
    EXPECT_EQ(font->getYOffset(), 3);

    const BitmapFontPtr fixed = loadFont("  fixed-glyph-width: 7\n");
    EXPECT_EQ(fixed->getGlyphsSize()[uint8_t('i')].width(), 7);
    EXPECT_EQ(fixed->getGlyphsSize()[32].width(), 8);
}

TEST_F(BitmapFontTest, PositionsAndTextBoxFollowTheAlignment)
{
    const BitmapFontPtr font = loadFont();
    struct Case
    {
        std::string text;
        Fw::AlignmentFlag align;
        std::vector<Point> positions;
        Size box;
    };
    const Case cases[] = {
        {"ab", Fw::AlignTopLeft, {{0, 3}, {6, 3}}, {12, 13}},
        {"a\nbc", Fw::AlignRight, {{7, 3}, {0, 15}, {0, 15}, {7, 15}}, {12, 25}},
        // The 3-pixel line in the box of 12 starts at 9 / 2.
        {"ab\ni", Fw::AlignCenter, {{0, 3}, {6, 3}, {4, 15}, {4, 15}}, {12, 25}},
        {"a\x01"
         "b",
         Fw::AlignTopLeft,
         {{0, 3}, {6, 3}, {6, 3}},
         {12, 13}},
    };
    for(const Case& c : cases) {
        Size box;
        const std::vector<Point> positions = font->calculateGlyphsPositions(c.text, c.align, &box);
        EXPECT_EQ(positions, c.positions) << c.text;
        EXPECT_EQ(box, c.box) << c.text;
    }
    EXPECT_EQ(font->calculateTextRectSize(""), Size(0, 10));
    EXPECT_EQ(font->calculateTextRectSize("a\nbc"), Size(12, 25));
}

TEST_F(BitmapFontTest, GlyphsAreClippedToTheRectangle)
{
    const BitmapFontPtr font = loadFont("  y-offset: 0\n");
    CoordsBuffer buffer;

    // Right-aligned in a rectangle 4 pixels narrower than the text: 'a' loses its left 4 columns.
    font->fillTextCoords(buffer, "ab", Rect(100, 50, 8, 10), Fw::AlignTopRight);
    const Rect a = font->getGlyphsTextureCoords()[uint8_t('a')];
    const Rect b = font->getGlyphsTextureCoords()[uint8_t('b')];
    std::vector<std::pair<Rect, Rect>> expected = {
        {Rect(Point(100, 50), Point(100, 59)), Rect(Point(a.left() + 4, a.top()), a.bottomRight())},
        {Rect(Point(102, 50), Point(107, 59)), b},
    };
    EXPECT_EQ(quads(buffer), expected);

    // Left-aligned in a rectangle that ends inside 'b' and above the glyphs' last rows; a glyph
    // wholly outside is skipped.
    buffer.clear();
    font->fillTextCoords(buffer, "abc", Rect(0, 0, 9, 7), Fw::AlignTopLeft);
    expected = {
        {Rect(Point(0, 0), Point(4, 6)), Rect(a.topLeft(), Point(a.right(), a.top() + 6))},
        {Rect(Point(6, 0), Point(8, 6)), Rect(b.topLeft(), Point(b.left() + 2, b.top() + 6))},
    };
    EXPECT_EQ(quads(buffer), expected);

    // An invalid rectangle, or a font without a sheet, adds nothing.
    buffer.clear();
    font->fillTextCoords(buffer, "ab", Rect(0, 0, 0, 0), Fw::AlignTopLeft);
    BitmapFont("empty").fillTextCoords(buffer, "ab", Rect(0, 0, 50, 50), Fw::AlignTopLeft);
    EXPECT_EQ(buffer.getVertexCount(), 0u);
}

TEST_F(BitmapFontTest, WrapTextBreaksAtSpacesAndHyphenatesLongWords)
{
    const BitmapFontPtr font = loadFont("  space-width: 4\n");
    // "abc" is 18 wide, "ab" 12, "-" (an empty cell) 8.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"abc abc", 20, "abc\nabc"},
        {"abc abc", 60, "abc abc"},
        {"ab ab ab", 30, "ab ab\nab"},
        // Each piece fits with its hyphen, the last one has none.
        {"abcabc", 21, "ab-\nca-\nbc"},
        // A character that does not fit even alone is not preceded by a lone hyphen.
        {"ww", 8, "w-\nw"},
        {"", 20, ""},
    };
    for(const auto& [text, width, expected] : cases)
        EXPECT_EQ(font->wrapText(text, width), expected) << text << " at " << width;
}

TEST_F(BitmapFontTest, WrapTextMeasuresLineBreaksAndControlBytesInsideWords)
{
    const BitmapFontPtr font = loadFont("  space-width: 4\n");
    const std::tuple<std::string, int, std::string> cases[] = {
        // A word's own line break ends its width: only its widest line has to fit.
        {"ab\nabc abc", 20, "ab\nabc\nabc"},
        {"abc\nabcabc", 21, "ab-\nc\nab-\nca-\nbc"},
        // Bytes below 32 take no room but keep the spacing of the glyph before them.
        {"a\x01"
         "b a\x01"
         "b",
         20,
         "a\x01"
         "b\na\x01"
         "b"},
        {"a\x01"
         "b a\x01"
         "b",
         30,
         "a\x01"
         "b a\x01"
         "b"},
        {"\x01\x01ww", 8, "\x01\x01-\nw-\nw"},
    };
    for(const auto& [text, width, expected] : cases)
        EXPECT_EQ(font->wrapText(text, width), expected) << text << " at " << width;
}

TEST_F(BitmapFontTest, WrapTextOfLongTextsOfNarrowPieces)
{
    // Lines of pieces that take no room never reach the width, and a word of bytes without
    // a glyph grows its first piece: both must be measured as they grow, not from the start.
    const BitmapFontPtr font = loadFont("  space-width: 4\n");
    std::string breaks;
    for(int i = 0; i < 200000; ++i)
        breaks += "\n ";
    EXPECT_EQ(font->wrapText(breaks, 20), breaks);

    const std::string controls(200000, '\x01');
    EXPECT_EQ(font->wrapText(controls + "ww", 8), controls + "-\nw-\nw");
}

TEST_F(BitmapFontTest, LoadRefusesDescriptionsThatCannotGiveGlyphs)
{
    write("fonts/small.png", solidPng(4, 4, Color::white));
    const std::pair<std::string, std::string> cases[] = {
        {"Font\n  texture: sheet\n  glyph-size: 8 10\n", "height"},
        {"Font\n  texture: sheet\n  height: 10\n  glyph-size: 0 10\n", "glyph size"},
        {"Font\n  texture: missing\n  height: 10\n  glyph-size: 8 10\n", "glyph sheet"},
        {"Font\n  texture: small\n  height: 10\n  glyph-size: 8 10\n", "glyph sheet"},
        {"Font\n  texture: sheet\n  height: ten\n  glyph-size: 8 10\n", "'ten'"},
    };
    LogCapture log;
    for(const auto& [description, what] : cases) {
        write("fonts/bad.qzfont", description);
        BitmapFont font("bad");
        try {
            font.load(QZMLDocument::parse("/fonts/bad.qzfont")->at("Font"));
            ADD_FAILURE() << description;
        } catch(const stdext::exception& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
}

TEST_F(BitmapFontTest, DrawnTextShowsTheGlyphPixels)
{
    const BitmapFontPtr font = loadFont("  y-offset: 0\n");
    m_painter->clear(Color::black);
    m_painter->setColor(Color::red);
    font->drawTextAt("ab", Point(20, 30));
    font->drawText("i", Rect(100, 100, 30, 30), Fw::AlignCenter);

    // 'a' covers x 20..24, the gap at 25, 'b' 26..31; rows 30..39.
    EXPECT_THAT(pixel(20, 30), NearRgb(rgba(Color::red), 8));
    EXPECT_THAT(pixel(24, 39), NearRgb(rgba(Color::red), 8));
    EXPECT_THAT(pixel(25, 35), NearRgb(rgba(Color::black), 8));
    EXPECT_THAT(pixel(31, 35), NearRgb(rgba(Color::red), 8));
    EXPECT_THAT(pixel(32, 35), NearRgb(rgba(Color::black), 8));
    EXPECT_THAT(pixel(22, 40), NearRgb(rgba(Color::black), 8));
    // 'i' (3 x 10) centred in 30 x 30 at (100, 100): x 113..115, y 110..119.
    EXPECT_THAT(pixel(113, 110), NearRgb(rgba(Color::red), 8));
    EXPECT_THAT(pixel(115, 119), NearRgb(rgba(Color::red), 8));
    EXPECT_THAT(pixel(112, 115), NearRgb(rgba(Color::black), 8));
    EXPECT_THAT(pixel(116, 115), NearRgb(rgba(Color::black), 8));
}

} // namespace
