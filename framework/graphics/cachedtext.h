#pragma once

#include <string>

#include <framework/graphics/alignment.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/coordsbuffer.h>

// A text with its font whose glyph quads are kept between frames: they are laid out again
// only after the text, the font or the target rectangle changes. Drawing always centres.
class CachedText
{
public:
    CachedText();
    CachedText(const CachedText&) = delete;
    CachedText& operator=(const CachedText&) = delete;

    void draw(const Rect& rect);
    // Measures the text again and marks the quads for rebuilding.
    void update();
    void wrapText(int maxWidth);

    void setText(const std::string& text);
    void setFont(const BitmapFontPtr& font);
    void setAlign(Fw::AlignmentFlag align) { m_align = align; }

    const std::string& getText() const { return m_text; }
    const Size& getTextSize() const { return m_textSize; }
    const BitmapFontPtr& getFont() const { return m_font; }
    Fw::AlignmentFlag getAlign() const { return m_align; }

private:
    std::string m_text;
    Size m_textSize;
    bool m_textMustRecache = true;
    CoordsBuffer m_textCoordsBuffer;
    Rect m_textCachedScreenCoords;
    BitmapFontPtr m_font;
    Fw::AlignmentFlag m_align = Fw::AlignCenter;
};
