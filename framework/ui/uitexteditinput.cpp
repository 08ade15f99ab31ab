// UITextEdit input: the key table, mouse selection, focus, hover and geometry.
#include <framework/ui/uitextedit.h>

#include <framework/platform/mouse.h>
#include <framework/platform/win32window.h>

// Turns keys, mouse actions and focus changes into calls of the cursor, selection and edit
// methods. The key, press, move and double-click handlers first offer the event to UIWidget and
// stop if it takes it; their own result then tells whether the edit used the event. Key presses
// are split by modifier into three tables, while typed characters arrive separately through
// onKeyText. Mouse selection runs from onMousePress, which sets the anchor m_selectionReference,
// to onMouseMove, which stretches the selection from it. The Shift and arrow keys share that
// anchor.
bool UITextEdit::onKeyText(const std::string& keyText)
{
    if(UIWidget::onKeyText(keyText))
        return true;
    if(!m_editable)
        return false;
    // Taken even when the filter or the length limit refuses it.
    appendText(keyText);
    return true;
}

bool UITextEdit::onKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    if(UIWidget::onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks))
        return true;
    // The value is compared whole, so modifiers other than exactly none, Ctrl or Shift leave the
    // key untaken.
    switch(keyboardModifiers) {
    case Fw::KeyboardNoModifier: return onPlainKeyPress(keyCode);
    case Fw::KeyboardCtrlModifier: return onCtrlKeyPress(keyCode);
    case Fw::KeyboardShiftModifier: return onShiftKeyPress(keyCode);
    default: return false;
    }
}

// Refuses the key when there is nothing to delete. With text present it is taken even if nothing
// goes, as for Backspace with the cursor at 0.
bool UITextEdit::editWithKey(bool right)
{
    if(!m_editable || (getText().empty() && !hasSelection()))
        return false;
    del(right);
    return true;
}

bool UITextEdit::onPlainKeyPress(uint8 keyCode)
{
    const int length = static_cast<int>(getText().length());
    switch(keyCode) {
    case Fw::KeyBackspace: return editWithKey(false);
    case Fw::KeyDelete: return editWithKey(true);
    case Fw::KeyArrowRight:
    case Fw::KeyArrowLeft:
        // With m_shiftNavigation the plain arrows are left to others, and Shift with an arrow
        // moves the cursor instead.
        if(m_shiftNavigation)
            return false;
        // The cursor still moves one step from where it stands; it does not jump to an edge of the
        // dropped selection.
        clearSelectionOnMove();
        moveCursorHorizontally(keyCode == Fw::KeyArrowRight);
        return true;
    case Fw::KeyHome:
        if(m_cursorPos == 0)
            return false;
        clearSelectionOnMove();
        setCursorPos(0);
        return true;
    case Fw::KeyEnd:
        if(m_cursorPos == length)
            return false;
        clearSelectionOnMove();
        setCursorPos(length);
        return true;
    case Fw::KeyTab:
        if(m_shiftNavigation)
            return false;
        clearSelectionOnMove();
        if(const UIWidgetPtr parent = getParent())
            parent->focusNextChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyEnter:
        // In a single-line edit Enter stays untaken, so it remains free for another use.
        if(!m_multiline || !m_editable)
            return false;
        insertLineBreak();
        return true;
    case Fw::KeyArrowUp:
    case Fw::KeyArrowDown: return !m_shiftNavigation && m_multiline;
    default: return false;
    }
}

bool UITextEdit::onCtrlKeyPress(uint8 keyCode)
{
    const bool canSelect = m_selectable && hasSelection();
    switch(keyCode) {
    case Fw::KeyV:
        if(!m_editable)
            return false;
        // The key counts as taken even when appendText refuses the clipboard's text.
        paste(g_window.getClipboardText());
        return true;
    case Fw::KeyX:
        // The selection is required because del, which cut calls, would otherwise take a single
        // character.
        if(!m_editable || !canSelect)
            return false;
        // For a hidden text this deletes the selection without filling the clipboard, whereas
        // Ctrl+C is refused outright.
        cut();
        return true;
    case Fw::KeyC:
        // Copying a hidden text is refused: it would put the secret on the system clipboard.
        if(!canSelect || m_textHidden)
            return false;
        copy();
        return true;
    case Fw::KeyA:
        if(!m_selectable || getText().empty())
            return false;
        selectAll();
        return true;
    default: return false;
    }
}

// The selection runs from a fixed anchor to the moving cursor. From 3, Shift+Right twice selects 3
// to 4, then 3 to 5, with the anchor staying at 3; two steps left empty the selection, and a third
// selects 2 to 3.
bool UITextEdit::moveCursorWithShift(bool right)
{
    // Read before the move, since a new selection is anchored where the cursor was.
    const int before = m_cursorPos;
    moveCursorHorizontally(right);
    // In this mode Shift only stands in for the plain arrow, so nothing gets selected.
    if(m_shiftNavigation) {
        clearSelectionOnMove();
        return true;
    }
    const int anchor = hasSelection() ? m_selectionReference : before;
    m_selectionReference = anchor;
    setSelection(anchor, m_cursorPos);
    return true;
}

bool UITextEdit::onShiftKeyPress(uint8 keyCode)
{
    const int length = static_cast<int>(getText().length());
    switch(keyCode) {
    case Fw::KeyTab:
        if(m_shiftNavigation)
            return false;
        if(const UIWidgetPtr parent = getParent())
            parent->focusPreviousChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyArrowLeft:
    case Fw::KeyArrowRight: return moveCursorWithShift(keyCode == Fw::KeyArrowRight);
    case Fw::KeyHome:
        if(m_cursorPos == 0)
            return false;
        // Set before the cursor moves, because the selection's end is the cursor's old position.
        // The End case below depends on the same order.
        setSelection(0, m_cursorPos);
        setCursorPos(0);
        return true;
    case Fw::KeyEnd:
        if(m_cursorPos == length)
            return false;
        setSelection(m_cursorPos, length);
        setCursorPos(length);
        return true;
    default: return false;
    }
}

bool UITextEdit::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if(UIWidget::onMousePress(mousePos, button))
        return true;
    if(button != Fw::MouseLeftButton)
        return false;
    const int pos = getTextPos(mousePos);
    // An empty text gives -1. The press is still taken, but it must not reach setCursorPos, where
    // a negative value means the end.
    if(pos < 0)
        return true;
    setCursorPos(pos);
    if(m_selectable) {
        m_selectionReference = pos;
        // Equal ends are an empty selection, so a click drops the old one and a drag starts from
        // here.
        m_selectionStart = m_selectionEnd = pos;
        m_glyphsMustRecache = true;
    }
    return true;
}

bool UITextEdit::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return UIWidget::onMouseRelease(mousePos, button);
}

bool UITextEdit::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    if(UIWidget::onMouseMove(mousePos, mouseMoved))
        return true;
    // Only a move with the button held extends the selection; other moves are left untaken.
    if(!m_selectable || !hasState(Fw::PressedState))
        return false;
    const int pos = getTextPos(mousePos);
    if(pos < 0)
        return true;
    // The anchor stays put while setSelection orders the ends: pressed at 6 and dragged to 2, it
    // selects 2 to 6 and the cursor goes to 2.
    setSelection(m_selectionReference, pos);
    setCursorPos(pos);
    return true;
}

// Selects the whole text rather than a word, and leaves the cursor where it is.
bool UITextEdit::onDoubleClick(const Point& mousePos)
{
    if(UIWidget::onDoubleClick(mousePos))
        return true;
    if(!m_selectable || getText().empty())
        return false;
    selectAll();
    return true;
}

void UITextEdit::onFocusChange(bool focused, Fw::FocusReason reason)
{
    if(focused) {
        // Focus gained by keyboard puts the cursor at the end, which -1 stands for; otherwise the
        // cursor keeps its position, and a mouse press can place it.
        if(reason == Fw::KeyboardFocusReason)
            setCursorPos(-1);
        else
            restartBlink();
        // Needed even after setCursorPos, which returns without a layout when the cursor is
        // already at the end.
        update(true);
    } else if(m_selectable) {
        clearSelection();
    }
    UIWidget::onFocusChange(focused, reason);
}

void UITextEdit::onHoverChange(bool hovered)
{
    if(!m_changeCursorImage)
        return;
    if(hovered && !g_mouse.isCursorChanged())
        g_mouse.pushCursor("text");
    else
        g_mouse.popCursor("text");
}

// The glyph rectangles are stored in screen coordinates and cut to the padding rect, so a plain
// move makes them stale just as a resize does. The layout also brings the cursor back into view
// when m_autoScroll is on.
void UITextEdit::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    update(true);
    UIWidget::onGeometryChange(oldRect, newRect);
}
