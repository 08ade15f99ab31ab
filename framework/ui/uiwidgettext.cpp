// UIWidget text: the text as set and as drawn (wrapped), the resize to fit it, the font, the
// scale and the style keys, and the drawing from a lazily rebuilt glyph buffer.
#include <framework/ui/uiwidget.h>

#include <cmath>

#include <framework/core/graphicalapplication.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/string.h>
#include <framework/ui/uistylekeys.h>
#include <framework/ui/uitranslator.h>

namespace {

// setTextScale clamps finite scales into this range.
constexpr float kMinimumTextScale = 0.75f;
constexpr float kMaximumTextScale = 1.5f;

using uistyle::KeyTable;
using uistyle::with;

// The table is built on the first call and then shared by every widget, so the entries must not
// hold state of one widget. Alignment needs its own lambda because the style gives a string that
// translateAlignment has to turn into a value first.
const KeyTable& textStyleKeys()
{
    static const KeyTable keys = {
        {"text", [](UIWidget& w, const QZMLNode& n) { w.setText(n.value<std::string>()); }},
        {"text-align",
         [](UIWidget& w, const QZMLNode& n) { w.setTextAlign(Fw::translateAlignment(n.value<std::string>())); }},
        {"text-offset", with(&UIWidget::setTextOffset)},
        {"text-wrap", with(&UIWidget::setTextWrap)},
        {"text-auto-resize", with(&UIWidget::setTextAutoResize)},
        {"text-horizontal-auto-resize", with(&UIWidget::setTextHorizontalAutoResize)},
        {"text-vertical-auto-resize", with(&UIWidget::setTextVerticalAutoResize)},
        {"text-only-upper-case", with(&UIWidget::setTextOnlyUpperCase)},
        {"font", with(&UIWidget::setFont)},
    };
    return keys;
}

} // namespace

void UIWidget::setText(std::string text, bool dontFireLuaCall)
{
    // Upper-casing comes before the comparison, so "abc" set on an upper-case widget that already
    // holds "ABC" counts as no change and fires nothing.
    if(m_textOnlyUpperCase)
        stdext::toupper(text);
    if(text == m_text)
        return;
    const std::string oldText = m_text;
    m_text = std::move(text);
    updateText();
    if(!dontFireLuaCall)
        onTextChange(m_text, oldText);
}

void UIWidget::setFont(const std::string& fontName)
{
    // The font must be in place before updateText, which wraps and measures with it.
    m_font = g_fonts.getFont(fontName);
    updateText();
    onFontChange(fontName);
}

void UIWidget::setTextScale(float scale)
{
    // NaN compares false with both bounds and would slip through them, so it is caught first.
    // Infinity also becomes 1 here, while 0.5 becomes 0.75 and 2 becomes 1.5.
    if(!std::isfinite(scale))
        scale = 1.0f;
    else if(scale < kMinimumTextScale)
        scale = kMinimumTextScale;
    else if(scale >= kMaximumTextScale)
        scale = kMaximumTextScale;
    if(scale == m_textScale)
        return;
    m_textScale = scale;
    m_textMustRecache = true;
    g_app.repaint();
}

// Derives m_drawnText from m_text, which stays unwrapped so that it can be wrapped anew for
// another width. Wrapping needs a font and a valid rectangle; until both exist the text is drawn
// as set.
void UIWidget::updateText()
{
    if(m_textWrap && m_rect.isValid() && m_font)
        m_drawnText = m_font->wrapText(m_text, m_rect.width() - m_textOffset.x);
    else
        m_drawnText = m_text;

    autoResizeToText(getTextSize());
    // drawText compares only rectangles, so a new text in an unchanged rectangle would keep its
    // old glyphs without this flag.
    m_textMustRecache = true;
}

// A side is fitted when it is still below 1 or its auto-resize flag is set. With no flags, padding
// 2 all round, no offset and a 40 x 12 text, a 100 x 0 widget becomes 100 x 16.
void UIWidget::autoResizeToText(const Size& textSize)
{
    const int width = m_rect.width();
    const int height = m_rect.height();
    if(width < 1 || height < 1 || m_textHorizontalAutoResize || m_textVerticalAutoResize) {
        Size wanted = textSize;
        wanted.setWidth(wanted.width() + m_padding[Left] + m_padding[Right] + m_textOffset.x);
        wanted.setHeight(wanted.height() + m_padding[Top] + m_padding[Bottom] + m_textOffset.y);
        Rect rect = m_rect;
        // Wrapped text takes its line width from the widget, so an existing width is not fitted
        // back to the text.
        if(width < 1 || (m_textHorizontalAutoResize && !m_textWrap))
            rect.setWidth(wanted.width());
        if(height < 1 || m_textVerticalAutoResize)
            rect.setHeight(wanted.height());
        setRect(rect);
    }
}

void UIWidget::onTextChange(const std::string& text, const std::string& oldText)
{
    g_app.repaint();
    callLuaField("onTextChange", text, oldText);
}

void UIWidget::onFontChange(const std::string& font)
{
    callLuaField("onFontChange", font);
}

void UIWidget::parseTextStyle(const QZMLNodePtr& styleNode)
{
    uistyle::readKeys(*this, styleNode, textStyleKeys());
}

void UIWidget::drawText(const Rect& screenCoords)
{
    if(m_drawnText.empty() || m_color.aF() == 0.0f || !m_font)
        return;
    const bool scaled = m_textScale != 1.0f;
    // A scaled text is laid out in widget-sized space divided by the scale, from the origin.
    Rect textRect;
    if(scaled) {
        textRect =
            Rect(m_textOffset.x, m_textOffset.y, static_cast<int>(std::round(screenCoords.width() / m_textScale)),
                 static_cast<int>(std::round(screenCoords.height() / m_textScale)));
    } else {
        textRect = screenCoords;
        textRect.setLeft(textRect.left() + m_textOffset.x);
        textRect.setTop(textRect.top() + m_textOffset.y);
    }
    // Unscaled text holds its screen position in textRect, so moving the widget refills the
    // buffer. Scaled text is laid out from the origin and a pure move reuses it.
    if(textRect != m_textCachedScreenCoords || m_textMustRecache) {
        m_textMustRecache = false;
        m_textCoordsBuffer.clear();
        m_textCachedScreenCoords = textRect;
        m_font->fillTextCoords(m_textCoordsBuffer, m_drawnText, textRect, m_textAlign);
    }
    if(scaled) {
        // Layout at scale 1.5 gives a 300 pixel widget 200 units, which this scale brings back to
        // 300. The saved state keeps the transform from reaching later drawing.
        g_painter->saveState();
        g_painter->scale(m_textScale, m_textScale);
        g_painter->translate(screenCoords.left(), screenCoords.top());
    }
    g_painter->setColor(m_color);
    if(m_font->getTexture())
        g_painter->drawTextureCoords(m_textCoordsBuffer, m_font->getTexture());
    if(scaled)
        g_painter->restoreSavedState();
}
