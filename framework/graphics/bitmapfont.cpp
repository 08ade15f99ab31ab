/*
 * Lays out, measures, wraps and draws text with glyphs cut from one sheet texture, treating each
 * byte of a text as one glyph. Loading settles the glyph sizes first and derives the sheet
 * rectangles from them. Drawing goes from calculateGlyphsPositions, which places glyphs relative
 * to the text's own box, through fillTextCoords, which shifts the box into the target rectangle
 * and clips it, to the painter. Wrapping measures with WidthMeter instead, which must count
 * spacing the same way as the layout does.
 */
#include <framework/graphics/bitmapfont.h>

#include <algorithm>

#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/image.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>

namespace {

constexpr int kSpace = 32;
constexpr int kNoBreakSpace = 160;
constexpr int kDelete = 127;
constexpr int kLineBreak = '\n';

// Shared by every font: callers read the positions before laying out another text, and
// drawText reuses one buffer so that it allocates nothing once grown.
std::vector<Point>& glyphsPositions()
{
    static std::vector<Point> positions;
    return positions;
}

std::vector<int>& lineWidths()
{
    static std::vector<int> widths;
    return widths;
}

CoordsBuffer& drawBuffer()
{
    static CoordsBuffer buffer;
    return buffer;
}

// The cast keeps characters from 128 up from becoming negative indexes where char is signed.
uint8 glyphAt(const std::string& text, size_t i)
{
    return static_cast<uint8>(text[i]);
}

// The width of the widest line of a text that grows at its end, as calculateGlyphsPositions
// measures it: a glyph's spacing counts unless a line break or the end of the text follows.
class WidthMeter
{
public:
    WidthMeter(const Size* glyphSizes, int spacing) : m_glyphSizes(glyphSizes), m_spacing(spacing) {}

    // With glyphs 5 and 7 wide and a spacing of 1, two of them measure 5 + 1 + 7 = 13; the second
    // one's spacing is added only once a byte other than a line break follows.
    void add(char c)
    {
        const uint8 glyph = static_cast<uint8>(c);
        if(m_spacingPending) {
            if(glyph != kLineBreak)
                m_line += m_spacing;
            m_widest = std::max(m_widest, m_line);
            m_spacingPending = false;
        }
        if(glyph == kLineBreak) {
            m_line = 0;
        } else if(glyph >= kSpace) {
            m_line += m_glyphSizes[glyph].width();
            m_spacingPending = true;
        }
    }
    void add(const std::string& text)
    {
        for(const char c : text)
            add(c);
    }
    // Includes a last glyph that add has not yet folded into m_widest, without its spacing.
    int width() const { return m_spacingPending ? std::max(m_widest, m_line) : m_widest; }

private:
    const Size* m_glyphSizes;
    int m_spacing;
    int m_line = 0;
    int m_widest = 0;
    // The last glyph's spacing waits for the byte after it.
    bool m_spacingPending = false;
};

} // namespace

BitmapFont::BitmapFont(const std::string& name) : m_name(name) {}

void BitmapFont::load(const QZMLNodePtr& fontNode)
{
    const std::string textureFile = stdext::resolve_path(fontNode->valueAt<std::string>("texture"), fontNode->source());
    const Size glyphSize = fontNode->valueAt<Size>("glyph-size");
    const int glyphHeight = fontNode->valueAt<int>("height");
    const int yOffset = fontNode->valueAt<int>("y-offset", 0);
    const int firstGlyph = fontNode->valueAt<int>("first-glyph", 32);
    Size spacing(0, 0);
    if(QZMLNodePtr node = fontNode->get("spacing"); node && !node->isNull())
        spacing = node->value<Size>();
    const int spaceWidth = fontNode->valueAt<int>("space-width", glyphSize.width());

    // Every glyph's cell comes from the sheet's column count, which needs one whole cell.
    if(glyphSize.width() <= 0 || glyphSize.height() <= 0)
        stdext::throw_exception(stdext::format("invalid glyph size %dx%d", glyphSize.width(), glyphSize.height()));
    if(firstGlyph < 0)
        stdext::throw_exception(stdext::format("invalid first glyph %d", firstGlyph));
    TexturePtr texture = g_textures.getTexture(textureFile);
    // A sheet narrower than one cell would give zero columns, by which updateGlyphsTextureCoords
    // divides.
    if(!texture || texture->getWidth() < glyphSize.width())
        stdext::throw_exception(stdext::format("unable to use glyph sheet '%s'", textureFile));

    // Set only after the checks have passed, so that a node they refuse leaves the font as it was.
    m_glyphHeight = glyphHeight;
    m_yOffset = yOffset;
    m_firstGlyph = firstGlyph;
    m_glyphSpacing = spacing;
    m_texture = texture;

    if(QZMLNodePtr fixed = fontNode->get("fixed-glyph-width")) {
        const int width = fixed->value<int>();
        for(int c = m_firstGlyph; c < kGlyphCount; ++c)
            m_glyphsSize[c] = Size(width, m_glyphHeight);
    } else {
        measureGlyphWidths(Image::load(textureFile), glyphSize);
    }

    // These come after the measuring, which gives an empty cell such as a space the full cell
    // width, and before the texture coordinates, which are built from the sizes.
    m_glyphsSize[kSpace].setWidth(spaceWidth);
    m_glyphsSize[kNoBreakSpace].setWidth(spaceWidth);
    m_glyphsSize[kDelete].setWidth(1);
    m_glyphsSize[kLineBreak] = Size(1, m_glyphHeight);

    updateGlyphsTextureCoords(glyphSize);
}

// A glyph is as wide as its rightmost column holding a pixel that is not fully transparent;
// an empty cell keeps the whole cell width.
void BitmapFont::measureGlyphWidths(const ImagePtr& image, const Size& glyphSize)
{
    if(!image || m_firstGlyph >= kGlyphCount)
        return;
    const int columns = image->getWidth() / glyphSize.width();
    if(columns <= 0)
        return;
    const uint8* pixels = image->getPixelData();
    const int bpp = image->getBpp();
    const int lastRow = image->getHeight() - 1;
    for(int c = m_firstGlyph; c < kGlyphCount; ++c) {
        const int i = c - m_firstGlyph;
        const int cellX = glyphSize.width() * (i % columns);
        const int cellY = glyphSize.height() * (i / columns);
        int width = glyphSize.width();
        for(int d = glyphSize.width() - 1; d >= 0; --d) {
            bool opaque = false;
            // Only the m_glyphHeight rows that get drawn are looked at, not the whole cell. Alpha
            // is tested only in images of 4 bytes per pixel; with others each glyph keeps the cell
            // width.
            for(int y = cellY; y < cellY + m_glyphHeight && y <= lastRow && !opaque; ++y)
                opaque = bpp == 4 && pixels[(size_t(y) * image->getWidth() + cellX + d) * 4 + 3] != 0;
            if(opaque) {
                // Columns count from 0: ink up to column 4 makes the glyph 5 wide.
                width = d + 1;
                break;
            }
        }
        m_glyphsSize[c] = Size(width, m_glyphHeight);
    }
}

void BitmapFont::updateGlyphsTextureCoords(const Size& glyphSize)
{
    const int columns = m_texture->getWidth() / glyphSize.width();
    for(int c = m_firstGlyph; c < kGlyphCount; ++c) {
        // With cells of 16 x 16, a sheet 256 wide and first glyph 32, byte 65 has i = 33 and lies
        // in column 1 of row 2, at (16, 32).
        const int i = c - m_firstGlyph;
        const int x = glyphSize.width() * (i % columns);
        const int y = glyphSize.height() * (i / columns);
        // Right and bottom are inclusive, hence the - 1: a glyph 5 wide at x 16 covers 16 to 20.
        m_glyphsTextureCoords[c].setCoords(x, y, x + m_glyphsSize[c].width() - 1, y + m_glyphHeight - 1);
    }
}

// Positions are relative to the top left of the text's box, not to the screen. One pass measures
// the lines and a second places the glyphs, as a line's start can depend on the widest line. An
// empty text returns the shared vector untouched.
const std::vector<Point>& BitmapFont::calculateGlyphsPositions(const std::string& text, Fw::AlignmentFlag align,
                                                               Size* textBoxSize) const
{
    std::vector<Point>& positions = glyphsPositions();
    if(text.empty()) {
        if(textBoxSize)
            *textBoxSize = Size(0, m_glyphHeight);
        return positions;
    }
    const size_t length = text.size();
    positions.resize(length);

    std::vector<int>& widths = lineWidths();
    widths.assign(1, 0);
    int maxLineWidth = 0;
    // Left-aligned text without a wanted box needs no widths; lineStart then returns 0 for each
    // line.
    if(textBoxSize || (align & (Fw::AlignRight | Fw::AlignHorizontalCenter))) {
        for(size_t i = 0; i < length; ++i) {
            const uint8 glyph = glyphAt(text, i);
            if(glyph == kLineBreak) {
                widths.push_back(0);
            } else if(glyph >= kSpace) {
                widths.back() += m_glyphsSize[glyph].width();
                if(i + 1 < length && text[i + 1] != '\n')
                    widths.back() += m_glyphSpacing.width();
                maxLineWidth = std::max(maxLineWidth, widths.back());
            }
        }
    }

    auto lineStart = [&](size_t line) {
        const int width = line < widths.size() ? widths[line] : 0;
        if(align & Fw::AlignRight)
            return maxLineWidth - width;
        if(align & Fw::AlignHorizontalCenter)
            return (maxLineWidth - width) / 2;
        return 0;
    };

    size_t line = 0;
    Point position(lineStart(0), m_yOffset);
    for(size_t i = 0; i < length; ++i) {
        const uint8 glyph = glyphAt(text, i);
        if(glyph == kLineBreak) {
            position.y += m_glyphHeight + m_glyphSpacing.height();
            position.x = lineStart(++line);
        }
        positions[i] = position;
        if(glyph >= kSpace)
            position.x += m_glyphsSize[glyph].width() + m_glyphSpacing.width();
    }
    // Two lines of height 14 with a spacing of 2 and no offset: y ends at 16 and the box is 30
    // tall.
    if(textBoxSize)
        *textBoxSize = Size(maxLineWidth, position.y + m_glyphHeight);
    return positions;
}

Size BitmapFont::calculateTextRectSize(const std::string& text) const
{
    Size size;
    calculateGlyphsPositions(text, Fw::AlignTopLeft, &size);
    return size;
}

void BitmapFont::fillTextCoords(CoordsBuffer& coords, const std::string& text, const Rect& screenCoords,
                                Fw::AlignmentFlag align)
{
    if(!screenCoords.isValid() || !m_texture)
        return;

    Size box;
    const std::vector<Point>& positions = calculateGlyphsPositions(text, align, &box);
    // A shift turns negative when the text is larger than the rectangle, and the clipping below
    // cuts what sticks out.
    Point shift(0, 0);
    if(align & Fw::AlignBottom)
        shift.y = screenCoords.height() - box.height();
    else if(align & Fw::AlignVerticalCenter)
        shift.y = (screenCoords.height() - box.height()) / 2;
    if(align & Fw::AlignRight)
        shift.x = screenCoords.width() - box.width();
    else if(align & Fw::AlignHorizontalCenter)
        shift.x = (screenCoords.width() - box.width()) / 2;

    for(size_t i = 0; i < text.size(); ++i) {
        const uint8 glyph = glyphAt(text, i);
        if(glyph < kSpace)
            continue;
        Rect dest(positions[i] + shift, m_glyphsSize[glyph]);
        if(dest.right() < 0 || dest.bottom() < 0)
            continue;

        // Cut what lies left of or above the rectangle, then what passes its right or bottom edge.
        Rect src = m_glyphsTextureCoords[glyph];
        // Source and target shrink by the same amount, so the glyph is cut and not squeezed: at
        // left -5 with a width of 8, the source moves 5 in and 3 columns stay, 0 to 2.
        if(dest.left() < 0) {
            src.setLeft(src.left() - dest.left());
            dest.setLeft(0);
        }
        if(dest.top() < 0) {
            src.setTop(src.top() - dest.top());
            dest.setTop(0);
        }
        // Screen coordinates from here on; the cuts above need those relative to the rectangle.
        dest.translate(screenCoords.topLeft());
        if(!screenCoords.intersects(dest))
            continue;
        if(const int excess = dest.right() - screenCoords.right(); excess > 0) {
            dest.setRight(dest.right() - excess);
            src.setRight(src.right() - excess);
        }
        if(const int excess = dest.bottom() - screenCoords.bottom(); excess > 0) {
            dest.setBottom(dest.bottom() - excess);
            src.setBottom(src.bottom() - excess);
        }
        coords.addRect(dest, src);
    }
}

void BitmapFont::drawText(const std::string& text, const Rect& screenCoords, Fw::AlignmentFlag align)
{
    CoordsBuffer& buffer = drawBuffer();
    buffer.clear();
    fillTextCoords(buffer, text, screenCoords, align);
    if(m_texture && g_painter)
        g_painter->drawTextureCoords(buffer, m_texture);
}

void BitmapFont::drawTextAt(const std::string& text, const Point& startPos)
{
    if(!g_painter)
        return;
    const Size& resolution = g_painter->getResolution();
    drawText(text, Rect(startPos, Point(resolution.width() - 1, resolution.height() - 1)), Fw::AlignTopLeft);
}

int BitmapFont::textWidth(const std::string& text) const
{
    WidthMeter meter(m_glyphsSize.data(), m_glyphSpacing.width());
    meter.add(text);
    return meter.width();
}

// Splits at spaces, cuts words wider than a line, then fills the lines greedily. With each glyph
// and space 5 wide, no spacing and maxWidth 30, "abc de fgh" becomes "abc de", at exactly 30, and
// "fgh".
std::string BitmapFont::wrapText(const std::string& text, int maxWidth) const
{
    std::vector<std::string> pieces;
    for(const std::string& word : stdext::split(text, " ")) {
        if(textWidth(word) <= maxWidth)
            pieces.push_back(word);
        else
            cutWord(word, maxWidth, pieces);
    }

    // The line is measured as it grows, so that a text of many narrow pieces costs its length.
    const WidthMeter empty(m_glyphsSize.data(), m_glyphSpacing.width());
    WidthMeter lineMeter = empty;
    std::string result;
    std::string line;
    for(const std::string& piece : pieces) {
        // The trial runs on a copy and without the trailing space, which must not push a fitting
        // piece to the next line.
        WidthMeter candidate = lineMeter;
        candidate.add(piece);
        if(candidate.width() > maxWidth) {
            // A line in progress ends with a space, which is dropped here. An empty line means
            // that the very first piece is too wide, and no break is written for it.
            if(!line.empty()) {
                line.pop_back();
                result += line;
                result += '\n';
            }
            line.clear();
            lineMeter = empty;
        }
        line += piece;
        line += ' ';
        lineMeter.add(piece);
        lineMeter.add(' ');
    }
    result += line;
    if(!result.empty())
        result.pop_back();
    return result;
}

void BitmapFont::cutWord(const std::string& word, int maxWidth, std::vector<std::string>& pieces) const
{
    // Each piece fits with its hyphen. A piece of a single character is kept even when it does
    // not fit, rather than emitting a lone hyphen.
    const WidthMeter empty(m_glyphsSize.data(), m_glyphSpacing.width());
    WidthMeter pieceMeter = empty;
    std::string piece;
    for(size_t i = 0; i < word.size(); ++i) {
        WidthMeter candidate = pieceMeter;
        candidate.add(word[i]);
        // The last character needs no hyphen after it: with glyphs and hyphen 5 wide, no spacing
        // and maxWidth 20, "abcdefg" gives "abc-" and "defg".
        if(i + 1 < word.size())
            candidate.add('-');
        if(!piece.empty() && candidate.width() > maxWidth) {
            pieces.push_back(piece + '-');
            piece.clear();
            pieceMeter = empty;
        }
        piece += word[i];
        pieceMeter.add(word[i]);
    }
    pieces.push_back(piece);
}
