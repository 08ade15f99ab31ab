// UITextEdit view: the displayed text, the glyph layout with its scrolling window, the point to
// text position mapping and the drawing of the text, the selection and the blinking cursor.
#include <framework/ui/uitextedit.h>

#include <algorithm>

#include <framework/core/clock.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/painter.h>

namespace {

// The cursor is lit for the first part of each cycle and dark for the rest.
constexpr stdext::ticks_t kCursorLitMillis = 333;
constexpr stdext::ticks_t kCursorCycleMillis = 666;

uint8 glyphAt(const std::string& text, size_t i)
{
    return static_cast<uint8>(text[i]);
}

bool isFullyTransparent(const Color& color)
{
    return color.rgba() == 0;
}

} // namespace

std::string UITextEdit::getDisplayedText()
{
    std::string text = m_textHidden ? std::string(getText().length(), '*') : getText();
    if(getTextWrap() && getRect().isValid() && getFontPtr())
        text = getFontPtr()->wrapText(text, getPaddingRect().width() - getTextOffset().x);
    return text;
}

// The laid-out text's part that is shown: from the virtual offset, as wide as the widget less
// its side paddings and as high as the whole widget.
Rect UITextEdit::visibleWindow() const
{
    return Rect(m_textVirtualOffset, Size(getWidth() - getPaddingLeft() - getPaddingRight(), getHeight()));
}

// The glyph just before the cursor, in laid-out coordinates; not valid at 0.
Rect UITextEdit::cursorGlyphRect(const std::string& text, const std::vector<Point>& positions) const
{
    const size_t index = static_cast<size_t>(m_cursorPos) - 1;
    if(m_cursorPos <= 0 || index >= text.length())
        return Rect();
    return Rect(positions[index], getFontPtr()->getGlyphsSize()[glyphAt(text, index)]);
}

void UITextEdit::scrollToCursor(const std::string& text, const std::vector<Point>& positions, const Rect& cursorRect)
{
    if(text.empty() || m_cursorPos == 0) {
        m_textVirtualOffset = Point(0, 0);
        return;
    }
    const Rect window = visibleWindow();
    if(cursorRect.isValid() && window.contains(cursorRect))
        return;

    // The first glyph from which the cursor's glyph fits in the window.
    const BitmapFontPtr& font = getFontPtr();
    const Size& spacing = font->getGlyphSpacing();
    const int minX = std::max(0, cursorRect.right() - window.width());
    const int minY = std::max(0, cursorRect.bottom() - window.height());
    for(const Point& p : positions) {
        if(std::max(0, p.y - font->getYOffset() - spacing.height()) >= minY &&
           std::max(0, p.x - spacing.width()) >= minX) {
            m_textVirtualOffset = Point(p.x, p.y - font->getYOffset());
            return;
        }
    }
}

void UITextEdit::update(bool focusCursor)
{
    const std::string text = getDisplayedText();
    setDrawText(text);
    const BitmapFontPtr& font = getFontPtr();
    if(!getRect().isValid() || !font)
        return;
    m_glyphsMustRecache = true;

    Size textBoxSize;
    // A copy: the font shares its list with every later layout.
    const std::vector<Point> positions = font->calculateGlyphsPositions(text, getTextAlign(), &textBoxSize);
    autoResizeToText(textBoxSize);

    if(m_glyphsCoords.size() < text.length()) {
        m_glyphsCoords.resize(text.length());
        m_glyphsTexCoords.resize(text.length());
    }

    const Rect area = getPaddingRect();
    const Point oldOffset = m_textVirtualOffset;
    if(textBoxSize.width() <= area.width())
        m_textVirtualOffset.x = 0;
    if(textBoxSize.height() <= area.height())
        m_textVirtualOffset.y = 0;

    const Rect cursorRect = cursorGlyphRect(text, positions);
    if(focusCursor && m_autoScroll) {
        scrollToCursor(text, positions, cursorRect);
        m_cursorInRange = true;
    } else {
        m_cursorInRange =
            text.empty() || m_cursorPos == 0 || (cursorRect.isValid() && visibleWindow().contains(cursorRect));
    }

    bool areaChanged = m_textVirtualOffset != oldOffset;
    if(m_textVirtualSize != area.size()) {
        m_textVirtualSize = area.size();
        areaChanged = true;
    }
    const Size totalSize(std::max(textBoxSize.width(), area.width()), std::max(textBoxSize.height(), area.height()));
    if(m_textTotalSize != totalSize) {
        m_textTotalSize = totalSize;
        areaChanged = true;
    }

    layoutGlyphs(text, positions, textBoxSize);

    if(areaChanged)
        onTextAreaUpdate(m_textVirtualOffset, m_textVirtualSize, m_textTotalSize);
    g_app.repaint();
}

// Each displayed character's screen rectangle and texture rectangle, cut to the padding rect;
// characters outside the visible window keep a rectangle that is not valid.
void UITextEdit::layoutGlyphs(const std::string& text, const std::vector<Point>& positions, const Size& textBoxSize)
{
    const BitmapFontPtr& font = getFontPtr();
    const Size* glyphsSize = font->getGlyphsSize();
    const Rect* glyphsTextureCoords = font->getGlyphsTextureCoords();
    const Rect area = getPaddingRect();
    const Point& offset = m_textVirtualOffset;
    const Fw::AlignmentFlag align = getTextAlign();

    Point shift(0, 0);
    if(align & Fw::AlignBottom)
        shift.y = area.height() - textBoxSize.height();
    else if(align & Fw::AlignVerticalCenter)
        shift.y = (area.height() - textBoxSize.height()) / 2;
    if(align & Fw::AlignRight)
        shift.x = area.width() - textBoxSize.width();
    else if(align & Fw::AlignHorizontalCenter)
        shift.x = (area.width() - textBoxSize.width()) / 2;

    for(size_t i = 0; i < text.length(); ++i) {
        m_glyphsCoords[i] = Rect();
        const uint8 glyph = glyphAt(text, i);
        if(glyph < 32 && glyph != '\n')
            continue;

        Rect g(positions[i] + shift, glyphsSize[glyph]);
        if(g.bottom() < offset.y || g.right() < offset.x)
            continue;
        Rect t = glyphsTextureCoords[glyph];
        if(g.top() < offset.y) {
            t.setTop(t.top() + offset.y - g.top());
            g.setTop(offset.y);
        }
        if(g.left() < offset.x) {
            t.setLeft(t.left() + offset.x - g.left());
            g.setLeft(offset.x);
        }
        if(area.width() == 0 && area.height() == 0)
            continue;

        Rect screen(Point(area.left() + g.left() - offset.x, area.top() + g.top() - offset.y),
                    Point(area.left() + g.right() - offset.x, area.top() + g.bottom() - offset.y));
        if((screen.width() == 0 && screen.height() == 0) || !area.intersects(screen))
            continue;
        if(const int excess = screen.bottom() - area.bottom(); excess > 0) {
            screen.setBottom(area.bottom());
            t.setBottom(t.bottom() - excess);
        }
        if(const int excess = screen.right() - area.right(); excess > 0) {
            screen.setRight(area.right());
            t.setRight(t.right() - excess);
        }
        m_glyphsCoords[i] = screen;
        m_glyphsTexCoords[i] = t;
    }
}

int UITextEdit::getTextPos(const Point& pos)
{
    const size_t length = getText().length();
    const BitmapFontPtr& font = getFontPtr();
    if(length == 0 || !font)
        return -1;

    const Size& spacing = font->getGlyphSpacing();
    int candidate = -1;
    int found = -1;
    Rect first;
    int lastBottom = -1;
    for(size_t i = 0; i < length && i < m_glyphsCoords.size(); ++i) {
        Rect clickRect = m_glyphsCoords[i];
        if(!clickRect.isValid())
            continue;
        if(!first.isValid())
            first = clickRect;
        lastBottom = clickRect.bottom();

        // Glyphs take the spacing before them and the line's room above them.
        clickRect.setLeft(clickRect.left() - spacing.width() - 1);
        clickRect.setTop(clickRect.top() - font->getYOffset() - spacing.height());
        if(clickRect.contains(pos)) {
            found = static_cast<int>(i);
            break;
        }
        if(pos.y >= clickRect.top() && pos.y <= clickRect.bottom()) {
            if(pos.x <= clickRect.left()) {
                found = static_cast<int>(i);
                break;
            }
            if(pos.x >= clickRect.right())
                candidate = static_cast<int>(i) + 1;
        }
    }

    if(first.isValid() && pos.y < first.top())
        return 0;
    if(found >= 0)
        return found;
    return lastBottom >= pos.y ? candidate : static_cast<int>(length);
}

void UITextEdit::onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize)
{
    callLuaField("onTextAreaUpdate", offset, visibleSize, totalSize);
}

void UITextEdit::fillCoords(CoordsBuffer& buffer, int begin, int end) const
{
    buffer.clear();
    const int count = std::min(end, static_cast<int>(m_glyphsCoords.size()));
    for(int i = std::max(begin, 0); i < count; ++i)
        buffer.addRect(m_glyphsCoords[i], m_glyphsTexCoords[i]);
}

void UITextEdit::drawSelf(Fw::DrawPane drawPane)
{
    if(!(drawPane & Fw::ForegroundPane))
        return;

    // The widget's own drawText is left out: the glyphs below are the text.
    const Rect rect = getRect();
    drawBackground(rect);
    drawBorder(rect);
    drawImage(rect);
    drawIcon(rect);

    const BitmapFontPtr& font = getFontPtr();
    if(!font || !font->getTexture())
        return;
    const TexturePtr& texture = font->getTexture();
    const int length = static_cast<int>(getText().length());
    const Color textColor = getColor();

    // The glyphs are laid out even while the text is invisible: a later colour change does not
    // ask for a new layout, so the buffer must stay current.
    const bool recache = m_glyphsMustRecache;
    m_glyphsMustRecache = false;
    if(recache)
        fillCoords(m_glyphsCoordsBuffer, 0, length);
    if(!isFullyTransparent(textColor)) {
        g_painter->setColor(textColor);
        g_painter->drawTextureCoords(m_glyphsCoordsBuffer, texture);
    }

    if(hasSelection()) {
        if(recache)
            fillCoords(m_selectionCoordsBuffer, m_selectionStart, std::min(m_selectionEnd, length));
        g_painter->setColor(m_selectionBackgroundColor);
        g_painter->drawFillCoords(m_selectionCoordsBuffer);
        g_painter->setColor(m_selectionColor);
        g_painter->drawTextureCoords(m_selectionCoordsBuffer, texture);
    }

    drawCursor();
    g_painter->setColor(Color::white);
}

// The blink is driven by drawing: each cycle starts lit when the previous one has run out.
void UITextEdit::drawCursor()
{
    if(!isExplicitlyEnabled() || !m_cursorVisible || !m_cursorInRange || !isActive() || m_cursorPos < 0)
        return;
    const stdext::ticks_t elapsed = g_clock.millis() - m_cursorTicks;
    if(elapsed >= kCursorCycleMillis) {
        m_cursorTicks = g_clock.millis();
        return;
    }
    if(elapsed > kCursorLitMillis)
        return;

    const int glyphHeight = getFontPtr()->getGlyphHeight();
    Rect cursorRect;
    const size_t before = static_cast<size_t>(m_cursorPos) - 1;
    if(m_cursorPos == 0)
        cursorRect = Rect(getX() + getPaddingLeft(), getY() + getPaddingTop(), 1, glyphHeight);
    else if(before < m_glyphsCoords.size())
        cursorRect = Rect(m_glyphsCoords[before].right(), m_glyphsCoords[before].top(), 1, glyphHeight);
    else
        return;

    const bool inSelection = hasSelection() && m_cursorPos >= m_selectionStart && m_cursorPos <= m_selectionEnd;
    g_painter->setColor(inSelection ? m_selectionColor : getColor());
    g_painter->drawFilledRect(cursorRect);
}
