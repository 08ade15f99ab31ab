#pragma once

#include <string>
#include <vector>

#include <framework/graphics/bitmapfont.h>

// The fonts by name. Scripts import font description files and choose the default font, which
// stands in wherever no font, or an unknown one, is named.
class FontManager
{
public:
    FontManager();

    void terminate();
    void clearFonts();

    // Loads a ".qzfont" description; a font of the same name is replaced.
    bool importFont(const std::string& file);

    bool fontExists(const std::string& fontName) const;
    // The font of that name, else the default font (logged).
    BitmapFontPtr getFont(const std::string& fontName) const;
    const BitmapFontPtr& getDefaultFont() const { return m_defaultFont; }
    void setDefaultFont(const std::string& fontName) { m_defaultFont = getFont(fontName); }

    const std::vector<BitmapFontPtr>& getFonts() const { return m_fonts; }

private:
    std::vector<BitmapFontPtr> m_fonts;
    BitmapFontPtr m_defaultFont;
};

extern FontManager g_fonts;
