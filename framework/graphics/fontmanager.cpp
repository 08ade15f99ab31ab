/*
 * Fonts live in a list searched by name, beside a default pointer that may refer to a font outside
 * that list. importFont() adds a font only after its description has loaded, so the list holds no
 * half-loaded one. The pointers are counted, so a font dropped from the list lives on while a text
 * still holds it.
 */
#include <framework/graphics/fontmanager.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

FontManager g_fonts ZX_SINGLETON_ORDER(Fonts);
static SingletonMark s_fontsMark ZX_SINGLETON_ORDER(Fonts)("g_fonts");

namespace {

// This font never goes through load(); it keeps the default pointer non-null before any font is
// imported.
BitmapFontPtr makeEmptyFont()
{
    return BitmapFontPtr(new BitmapFont("emptyfont"));
}

} // namespace

FontManager::FontManager() : m_defaultFont(makeEmptyFont()) {}

// Unlike clearFonts(), this leaves the default null, so users such as CachedText have to check
// their font pointer.
void FontManager::terminate()
{
    m_fonts.clear();
    m_defaultFont = nullptr;
}

void FontManager::clearFonts()
{
    m_fonts.clear();
    m_defaultFont = makeEmptyFont();
}

bool FontManager::importFont(const std::string& file)
{
    const std::string path = g_resources.guessFilePath(file, "qzfont");
    try {
        const QZMLDocumentPtr document = QZMLDocument::parse(path);
        const QZMLNodePtr fontNode = document->at("Font");
        const std::string name = fontNode->valueAt<std::string>("name");

        const auto old = std::find_if(m_fonts.begin(), m_fonts.end(),
                                      [&](const BitmapFontPtr& font) { return font->getName() == name; });
        // Names stay unique in the list, so the first match in getFont() is the only one.
        if(old != m_fonts.end())
            m_fonts.erase(old);

        BitmapFontPtr font(new BitmapFont(name));
        font->load(fontNode);
        m_fonts.push_back(font);

        // The constructor and clearFonts() set an empty font, so the default is null only after
        // terminate(). Otherwise a font takes over only if its optional "default" key is true.
        if(!m_defaultFont) {
            m_defaultFont = font;
        } else if(QZMLNodePtr isDefault = fontNode->get("default");
                  isDefault && !isDefault->isNull() && isDefault->value<bool>()) {
            m_defaultFont = font;
        }
        return true;
    } catch(const stdext::exception& e) {
        // Only stdext::exception becomes a logged false; other exceptions reach the caller.
        g_logger.error(stdext::format("Unable to load font from file '%s': %s", path, e.what()));
        return false;
    }
}

bool FontManager::fontExists(const std::string& fontName) const
{
    return std::any_of(m_fonts.begin(), m_fonts.end(),
                       [&](const BitmapFontPtr& font) { return font->getName() == fontName; });
}

BitmapFontPtr FontManager::getFont(const std::string& fontName) const
{
    for(const BitmapFontPtr& font : m_fonts) {
        if(font->getName() == fontName)
            return font;
    }
    g_logger.error(stdext::format("font '%s' not found", fontName));
    return m_defaultFont;
}
