#pragma once

#include <array>
#include <string>
#include <vector>

#include <framework/graphics/alignment.h>
#include <framework/graphics/texture.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

class BitmapFont;
using BitmapFontPtr = stdext::shared_object_ptr<BitmapFont>;

// A font drawn from a glyph sheet: a picture with one glyph per cell of a grid, plus the
// metrics of a font description. Every byte of a text is one glyph; bytes below 32 draw
// nothing and '\n' breaks the line.
class BitmapFont : public stdext::shared_object
{
public:
    static constexpr int kGlyphCount = 256;

    explicit BitmapFont(const std::string& name);

    // Reads the metrics and the glyph sheet; throws stdext::exception when a required key is
    // missing, a value does not convert, or the sheet cannot hold a single cell.
    void load(const QZMLNodePtr& fontNode);

    // Lays the text out in the rectangle and draws it now with the current painter.
    void drawText(const std::string& text, const Rect& screenCoords, Fw::AlignmentFlag align = Fw::AlignTopLeft);
    // The text with its top-left corner at the point, clipped to the painter's resolution.
    void drawTextAt(const std::string& text, const Point& startPos);
    // Appends one quad per visible glyph of the text laid out in the rectangle.
    void fillTextCoords(CoordsBuffer& coords, const std::string& text, const Rect& screenCoords,
                        Fw::AlignmentFlag align);

    // One position per byte, relative to the text box. The list is shared by every font and
    // overwritten by the next call.
    const std::vector<Point>& calculateGlyphsPositions(const std::string& text,
                                                       Fw::AlignmentFlag align = Fw::AlignTopLeft,
                                                       Size* textBoxSize = nullptr) const;
    Size calculateTextRectSize(const std::string& text) const;
    // Breaks the text at spaces, and words that are too wide with a hyphen, so that every line
    // fits maxWidth.
    std::string wrapText(const std::string& text, int maxWidth) const;

    const std::string& getName() const { return m_name; }
    int getGlyphHeight() const { return m_glyphHeight; }
    int getYOffset() const { return m_yOffset; }
    const Size& getGlyphSpacing() const { return m_glyphSpacing; }
    const TexturePtr& getTexture() const { return m_texture; }
    const Rect* getGlyphsTextureCoords() const { return m_glyphsTextureCoords.data(); }
    const Size* getGlyphsSize() const { return m_glyphsSize.data(); }

private:
    void measureGlyphWidths(const ImagePtr& image, const Size& glyphSize);
    void updateGlyphsTextureCoords(const Size& glyphSize);
    // Width of the widest line of the text's box.
    int textWidth(const std::string& text) const;
    // Cuts a word too wide for the line into pieces that fit with their hyphen.
    void cutWord(const std::string& word, int maxWidth, std::vector<std::string>& pieces) const;

    std::string m_name;
    int m_glyphHeight = 0;
    int m_firstGlyph = 0;
    int m_yOffset = 0;
    Size m_glyphSpacing;
    TexturePtr m_texture;
    std::array<Rect, kGlyphCount> m_glyphsTextureCoords;
    std::array<Size, kGlyphCount> m_glyphsSize;
};
