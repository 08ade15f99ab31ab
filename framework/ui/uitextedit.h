#pragma once

#include <string>
#include <utility>
#include <vector>

#include <framework/graphics/coordsbuffer.h>
#include <framework/stdext/time.h>
#include <framework/ui/uiwidget.h>

class UITextEdit;
using UITextEditPtr = stdext::shared_object_ptr<UITextEdit>;

// The widget the player types in: its text is edited through a cursor and a selection, by keys,
// mouse, the window's clipboard and scripts, with an optional character filter and length
// limit, single or multiple lines, masked display and its own scrolling inside the padding
// rect. Positions are character indices into the text: 0 is before the first character, the
// text length after the last.
//
// uitextedit.cpp holds the state and the edits, uitexteditinput.cpp the keyboard, mouse, focus
// and hover handlers, uitexteditlayout.cpp the glyph layout, scrolling, hit test and drawing,
// uitexteditstyle.cpp the style keys.
class UITextEdit : public UIWidget
{
public:
    UITextEdit();

    void drawSelf(Fw::DrawPane drawPane) override;

    // Cursor and selection.
    void setCursorPos(int pos);
    void setSelection(int start, int end);
    void selectAll() { setSelection(0, static_cast<int>(getText().length())); }
    void clearSelection() { setSelection(0, 0); }
    void moveCursorHorizontally(bool right);
    void moveCursorVertically(bool) {}
    // Restarts the blink cycle lit.
    void blinkCursor();

    // Editing; every change goes through setText, so scripts see one onTextChange per edit.
    void appendText(std::string text);
    void removeCharacter(bool right);
    void del(bool right);
    void paste(const std::string& text);
    // The selected text, also put on the clipboard; nothing while the text is hidden.
    std::string copy();
    std::string cut();
    void wrapText();

    void setCursorVisible(bool enable) { m_cursorVisible = enable; }
    void setChangeCursorImage(bool enable) { m_changeCursorImage = enable; }
    void setTextHidden(bool hidden);
    void setValidCharacters(const std::string& validCharacters) { m_validCharacters = validCharacters; }
    void setShiftNavigation(bool enable) { m_shiftNavigation = enable; }
    void setMultiline(bool enable) { m_multiline = enable; }
    void setEditable(bool editable) { m_editable = editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    void setSelectionColor(const Color& color) { m_selectionColor = color; }
    void setSelectionBackgroundColor(const Color& color) { m_selectionBackgroundColor = color; }
    void setMaxLength(uint32 maxLength) { m_maxLength = maxLength; }
    void setAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }
    void setTextVirtualOffset(const Point& offset);

    // The text as shown: "*" for every character while hidden, wrapped when the widget wraps.
    std::string getDisplayedText();
    std::string getSelection();
    // The text position under a screen point; -1 for an empty text.
    int getTextPos(const Point& pos);
    int getCursorPos() const { return m_cursorPos; }
    int getSelectionStart() const { return m_selectionStart; }
    int getSelectionEnd() const { return m_selectionEnd; }
    uint32 getMaxLength() const { return m_maxLength; }
    Point getTextVirtualOffset() const { return m_textVirtualOffset; }
    Size getTextVirtualSize() const { return m_textVirtualSize; }
    Size getTextTotalSize() const { return m_textTotalSize; }
    Color getSelectionColor() const { return m_selectionColor; }
    Color getSelectionBackgroundColor() const { return m_selectionBackgroundColor; }
    bool hasSelection() const { return m_selectionEnd > m_selectionStart; }
    bool isEditable() const { return m_editable; }
    bool isSelectable() const { return m_selectable; }
    bool isCursorVisible() const { return m_cursorVisible; }
    bool isChangingCursorImage() const { return m_changeCursorImage; }
    bool isTextHidden() const { return m_textHidden; }
    bool isShiftNavigation() const { return m_shiftNavigation; }
    bool isMultiline() const { return m_multiline; }
    bool isAutoScroll() const { return m_autoScroll; }

    // Events.
    void updateText() override;
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;
    void onFocusChange(bool focused, Fw::FocusReason reason) override;
    void onHoverChange(bool hovered) override;
    bool onKeyText(const std::string& keyText) override;
    bool onKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks) override;
    bool onMousePress(const Point& mousePos, Fw::MouseButton button) override;
    bool onMouseRelease(const Point& mousePos, Fw::MouseButton button) override;
    bool onMouseMove(const Point& mousePos, const Point& mouseMoved) override;
    bool onDoubleClick(const Point& mousePos) override;
    // Raises the Lua field of the same name after a layout changed the offset or the sizes.
    virtual void onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize);

private:
    // Lays the glyphs out and scrolls; with focusCursor the cursor is brought into view.
    void update(bool focusCursor = true);
    void layoutGlyphs(const std::string& text, const std::vector<Point>& positions, const Size& textBoxSize);
    Rect cursorGlyphRect(const std::string& text, const std::vector<Point>& positions) const;
    Rect visibleWindow() const;
    void scrollToCursor(const std::string& text, const std::vector<Point>& positions, const Rect& cursorRect);
    void drawCursor();
    void fillCoords(CoordsBuffer& buffer, int begin, int end) const;

    // Edits.
    void insertAtCursor(const std::string& text);
    bool isInsertionAllowed(const std::string& text) const;
    std::pair<size_t, size_t> selectedRange() const;
    void insertLineBreak();
    void clearSelectionOnMove();
    void restartBlink();

    // The key table.
    bool onPlainKeyPress(uint8 keyCode);
    bool onCtrlKeyPress(uint8 keyCode);
    bool onShiftKeyPress(uint8 keyCode);
    bool moveCursorWithShift(bool right);
    bool editWithKey(bool right);

    int m_cursorPos = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_selectionReference = 0;
    Point m_textVirtualOffset;
    Size m_textVirtualSize{-1, -1};
    Size m_textTotalSize{-1, -1};
    stdext::ticks_t m_cursorTicks = 0;
    bool m_textHidden = false;
    bool m_shiftNavigation = false;
    bool m_multiline = false;
    bool m_cursorVisible = true;
    bool m_editable = true;
    bool m_changeCursorImage = true;
    std::string m_validCharacters;
    uint32 m_maxLength = 0;
    bool m_autoScroll = true;
    bool m_selectable = true;
    Color m_selectionColor = Color::white;
    Color m_selectionBackgroundColor = Color::black;
    bool m_cursorInRange = true;
    std::vector<Rect> m_glyphsCoords;
    std::vector<Rect> m_glyphsTexCoords;
    CoordsBuffer m_glyphsCoordsBuffer;
    CoordsBuffer m_selectionCoordsBuffer;
    bool m_glyphsMustRecache = true;
};
