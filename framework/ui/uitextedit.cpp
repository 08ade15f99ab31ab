// UITextEdit: the cursor, the selection and the edits of the text.
#include <framework/ui/uitextedit.h>

#include <algorithm>

#include <framework/core/clock.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/platform/win32window.h>

// Keeps the cursor and the selection as positions in the text and turns typing, deleting and
// clipboard actions into new texts. An insertion or deletion edits a copy of the text, places the
// cursor for the result and hands the copy to setText. Typed and pasted text meets in appendText,
// which normalizes it and asks isInsertionAllowed before insertAtCursor. Changes to what is shown
// either run update or set m_glyphsMustRecache, on which drawSelf refills its coordinate buffers.
UITextEdit::UITextEdit()
{
    setTextAlign(Fw::AlignTopLeft);
    m_glyphsCoordsBuffer.enableHardwareCaching(CoordsBuffer::kDynamicDraw);
    m_selectionCoordsBuffer.enableHardwareCaching(CoordsBuffer::kDynamicDraw);
    m_cursorTicks = g_clock.millis();
    g_app.repaint();
}

// drawCursor measures the lit and dark phases from m_cursorTicks, so setting it to now shows the
// cursor at once, even if it was in its dark phase.
void UITextEdit::restartBlink()
{
    m_cursorTicks = g_clock.millis();
    g_app.repaint();
}

void UITextEdit::blinkCursor()
{
    restartBlink();
}

// A negative position means the end, and one past the end is cut to it: with 5 characters, -1 and
// 9 both give 5.
void UITextEdit::setCursorPos(int pos)
{
    const int length = static_cast<int>(getText().length());
    pos = pos < 0 ? length : std::min(pos, length);
    if(pos == m_cursorPos)
        return;
    m_cursorPos = pos;
    update(true);
}

// The ends may come in either order, as a drag to the left gives them: (6, 2) is stored as 2 and
// 6, or as 2 and 4 when the text has 4 characters.
void UITextEdit::setSelection(int start, int end)
{
    if(start == m_selectionStart && end == m_selectionEnd)
        return;
    if(start > end)
        std::swap(start, end);
    const int length = static_cast<int>(getText().length());
    if(end == -1 || end > length)
        end = length;
    m_selectionStart = std::max(std::min(start, length), 0);
    m_selectionEnd = std::max(end, 0);
    // Without this drawSelf would keep the selection buffer filled for the old range.
    m_glyphsMustRecache = true;
}

void UITextEdit::clearSelectionOnMove()
{
    if(!hasSelection())
        return;
    m_selectionStart = m_selectionEnd = 0;
    m_glyphsMustRecache = true;
}

// Wraps around at both ends: with 5 characters, right from 5 goes to 0 and left from 0 goes to 5.
void UITextEdit::moveCursorHorizontally(bool right)
{
    const int length = static_cast<int>(getText().length());
    if(right)
        m_cursorPos = m_cursorPos + 1 > length ? 0 : m_cursorPos + 1;
    else
        m_cursorPos = m_cursorPos == 0 ? length : m_cursorPos - 1;
    restartBlink();
    update(true);
}

void UITextEdit::updateText()
{
    // A shorter text pulls the cursor back to its end; insertAtCursor relies on this, since
    // std::string::insert throws for a position beyond the length.
    m_cursorPos = std::min(m_cursorPos, static_cast<int>(getText().length()));
    if(m_selectable)
        m_selectionStart = m_selectionEnd = 0;
    restartBlink();
    update(true);
}

void UITextEdit::setTextHidden(bool hidden)
{
    m_textHidden = hidden;
    update(true);
}

void UITextEdit::setTextVirtualOffset(const Point& offset)
{
    m_textVirtualOffset = offset;
    // The cursor is not brought into view here, as that could scroll away from the offset just
    // set.
    update(false);
}

void UITextEdit::removeCharacter(bool right)
{
    std::string text = getText();
    if(text.empty())
        return;
    const size_t length = text.length();
    const size_t cursor = static_cast<size_t>(m_cursorPos);
    if(cursor >= length) {
        // At the end both directions take the character before the cursor.
        text.erase(length - 1, 1);
        // Moved before setText, so that an updateText run from there finds a cursor that already
        // fits the shorter text.
        --m_cursorPos;
    } else if(right) {
        text.erase(cursor, 1);
    } else if(cursor > 0) {
        text.erase(cursor - 1, 1);
        --m_cursorPos;
    }
    setText(text);
}

// A selection is removed whole and the direction then plays no part: "abcdef" with 2 to 4 selected
// becomes "abef" with the cursor at 2.
void UITextEdit::del(bool right)
{
    if(!hasSelection()) {
        removeCharacter(right);
        return;
    }
    std::string text = getText();
    const auto [start, end] = selectedRange();
    text.erase(start, end - start);
    // Has to come before the reset below, which would send the cursor to 0.
    setCursorPos(m_selectionStart);
    m_selectionStart = m_selectionEnd = 0;
    m_glyphsMustRecache = true;
    setText(text);
}

// A limit of 0 and an empty filter each mean no restriction. With a limit of 10 and 8 characters
// present, 3 more are refused, as 11 exceeds 10.
bool UITextEdit::isInsertionAllowed(const std::string& text) const
{
    if(text.empty())
        return false;
    if(m_maxLength > 0 && getText().length() + text.length() > m_maxLength)
        return false;
    if(!m_validCharacters.empty() && text.find_first_not_of(m_validCharacters) != std::string::npos)
        return false;
    return true;
}

void UITextEdit::insertAtCursor(const std::string& text)
{
    std::string newText = getText();
    newText.insert(static_cast<size_t>(m_cursorPos), text);
    m_cursorPos += static_cast<int>(text.length());
    setText(newText);
}

// Inserts at the cursor, not at the end of the text, and replaces the selection.
void UITextEdit::appendText(std::string text)
{
    if(hasSelection())
        del(false);

    if(!m_multiline)
        std::replace(text.begin(), text.end(), '\n', ' ');
    // Dropped after the line breaks are handled, so "\r\n" leaves one space in a single-line edit
    // and one break in a multiline one.
    std::erase(text, '\r');
    std::string expanded;
    expanded.reserve(text.length());
    for(const char c : text) {
        // Expanded before the check, so a tab counts as four characters against the limit and
        // passes the filter only if the space does.
        if(c == '\t')
            expanded += "    ";
        else
            expanded += c;
    }

    // The whole insertion or nothing of it.
    if(isInsertionAllowed(expanded))
        insertAtCursor(expanded);
}

void UITextEdit::insertLineBreak()
{
    if(hasSelection())
        del(false);
    // The break is subject to the same check as typed text: a filter without '\n' refuses it.
    if(isInsertionAllowed("\n"))
        insertAtCursor("\n");
}

void UITextEdit::paste(const std::string& text)
{
    if(hasSelection())
        del(false);
    appendText(text);
}

std::string UITextEdit::getSelection()
{
    if(!hasSelection())
        return std::string();
    const auto [start, end] = selectedRange();
    return getText().substr(start, end - start);
}

// A text change in an edit that is not selectable keeps the selection, which may then pass the
// end of a shorter text: the part beyond it selects nothing.
std::pair<size_t, size_t> UITextEdit::selectedRange() const
{
    // Cutting both ends to the length keeps their order: in a text of 5 characters, 3 to 8 becomes
    // 3 to 5, and 6 to 8 becomes the empty 5 to 5.
    const size_t length = getText().length();
    return {std::min(static_cast<size_t>(m_selectionStart), length),
            std::min(static_cast<size_t>(m_selectionEnd), length)};
}

std::string UITextEdit::copy()
{
    // A hidden text is a secret: it must not reach other programs through the clipboard.
    if(m_textHidden)
        return std::string();
    const std::string selection = getSelection();
    // Returning here leaves the clipboard's present content alone.
    if(selection.empty())
        return selection;
    g_window.setClipboardText(selection);
    return selection;
}

std::string UITextEdit::cut()
{
    // A hidden text copies nothing, but the cut still removes it.
    const std::string copied = copy();
    // Must follow the copy, because del drops the selection that copy reads.
    del(false);
    return copied;
}

// Writes the line breaks into the text itself, unlike getDisplayedText, which wraps only what is
// shown.
void UITextEdit::wrapText()
{
    const BitmapFontPtr& font = getFontPtr();
    if(!font)
        return;
    setText(font->wrapText(getText(), getPaddingRect().width() - getTextOffset().x));
}
