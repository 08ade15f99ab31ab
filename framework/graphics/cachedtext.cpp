/*
 * Changes to the text or font measure it at once but leave the glyph quads to the next draw(), so
 * several changes between two frames cost one layout.
 */
#include <framework/graphics/cachedtext.h>

#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>

// The pointer is copied here, so choosing another default font later does not reach this text.
CachedText::CachedText() : m_font(g_fonts.getDefaultFont()) {}

void CachedText::draw(const Rect& rect)
{
    if(!m_font)
        return;
    // The quads hold absolute screen positions, so a moved rectangle needs a new layout even when
    // the text is the same.
    if(m_textMustRecache || m_textCachedScreenCoords != rect) {
        m_textMustRecache = false;
        m_textCoordsBuffer.clear();
        m_textCachedScreenCoords = rect;
        m_font->fillTextCoords(m_textCoordsBuffer, m_text, rect, Fw::AlignCenter);
    }
    if(m_font->getTexture() && g_painter)
        g_painter->drawTextureCoords(m_textCoordsBuffer, m_font->getTexture());
}

void CachedText::update()
{
    if(m_font)
        m_textSize = m_font->calculateTextRectSize(m_text);
    m_textMustRecache = true;
}

void CachedText::wrapText(int maxWidth)
{
    if(!m_font)
        return;
    // The wrapped text replaces the stored one, so getText() returns the inserted breaks too.
    m_text = m_font->wrapText(m_text, maxWidth);
    update();
}

void CachedText::setText(const std::string& text)
{
    m_text = text;
    update();
}

void CachedText::setFont(const BitmapFontPtr& font)
{
    m_font = font;
    update();
}
