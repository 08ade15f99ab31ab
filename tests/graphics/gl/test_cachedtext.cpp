#include "glyphsheettest.h"

#include <framework/graphics/cachedtext.h>
#include <framework/graphics/fontmanager.h>

namespace {

// The shared position list shows when a cached text lays out again: every layout overwrites it.
class CachedTextTest : public GlyphSheetTest
{
protected:
    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        g_fonts.clearFonts();
        m_font = loadFont("  y-offset: 0\n");
    }
    void TearDown() override
    {
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    // Leaves the shared list with a length that no layout of the tests gives.
    void markPositions() const { m_font->calculateGlyphsPositions(std::string(40, 'a')); }
    bool laidOutAgain() const { return m_font->calculateGlyphsPositions("").size() != 40; }

    BitmapFontPtr m_font;
};

TEST_F(CachedTextTest, LaysOutOnlyAfterAChange)
{
    CachedText text;
    EXPECT_EQ(text.getFont(), g_fonts.getDefaultFont());
    text.setFont(m_font);
    text.setText("ab");
    EXPECT_EQ(text.getTextSize(), Size(12, 10));

    const Rect place(10, 10, 40, 20);
    const std::pair<std::function<void()>, bool> steps[] = {
        {[] {}, true},
        {[] {}, false},
        {[&] { text.draw(place.translated(Point(0, 1))); }, true},
        {[&] { text.setText("ab"); }, true},
        {[&] { text.setAlign(Fw::AlignTopLeft); }, false},
    };
    for(size_t i = 0; i < std::size(steps); ++i) {
        steps[i].first();
        markPositions();
        text.draw(place);
        EXPECT_EQ(laidOutAgain(), steps[i].second) << "step " << i;
    }
}

TEST_F(CachedTextTest, DrawsCentredAndWrapsToTwoLines)
{
    CachedText text;
    text.setFont(m_font);
    text.setText("ab ab");
    text.wrapText(14);
    EXPECT_EQ(text.getText(), "ab\nab");
    EXPECT_EQ(text.getTextSize(), Size(12, 22));

    m_painter->clear(Color::black);
    text.draw(Rect(100, 100, 32, 42));
    // Centred: the box of 12 x 22 starts at (110, 110); the second line at y 122.
    EXPECT_THAT(pixel(110, 110), NearRgb(rgba(Color::white), 8));
    EXPECT_THAT(pixel(109, 110), NearRgb(rgba(Color::black), 8));
    EXPECT_THAT(pixel(121, 131), NearRgb(rgba(Color::white), 8));
    EXPECT_THAT(pixel(115, 121), NearRgb(rgba(Color::black), 8));

    // With the empty font the text is measured but nothing is drawn.
    CachedText empty;
    empty.setText("ab");
    EXPECT_EQ(empty.getTextSize(), Size(0, 0));
    m_painter->clear(Color::black);
    empty.draw(Rect(100, 100, 32, 42));
    EXPECT_THAT(pixel(110, 110), NearRgb(rgba(Color::black), 8));
}

} // namespace
