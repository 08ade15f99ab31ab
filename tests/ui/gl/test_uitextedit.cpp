/*
 * Exercises a text edit through the ways users and scripts reach it: keys, typed text, mouse,
 * clipboard and Lua. Each test makes an edit through the fixture, drives it and compares the text,
 * the cursor and the selection. The boolean that a handler returns is checked as well, because it
 * tells whether the event was taken, which is not the same as whether the text changed. Many steps
 * start from the state the previous ones left, so their order matters.
 */
#include "texteditfixture.h"

#include <framework/platform/mouse.h>

namespace {

using Edit = TextEditTest;

// A half-open range of character positions. Comparing both bounds tells more than hasSelection():
// {2, 2} and {0, 0} are both empty but not equal.
struct Selection
{
    int start;
    int end;
    bool operator==(const Selection&) const = default;
};

// Lets a failed comparison print the range in readable form.
std::ostream& operator<<(std::ostream& out, const Selection& s)
{
    return out << "[" << s.start << ", " << s.end << ")";
}

Selection selectionOf(const UITextEditPtr& edit)
{
    return {edit->getSelectionStart(), edit->getSelectionEnd()};
}

} // namespace

TEST_F(Edit, SetSelectionOrdersAndClampsTheBounds)
{
    const UITextEditPtr edit = make("0123456789");
    struct Case
    {
        int a, b;
        Selection expected;
    };
    // A lone -1 is clamped to 0, so (3, -1) gives [0, 3), while (-1, -1) selects the whole text.
    // Bounds past the end are clamped to the length: (20, 30) becomes [10, 10).
    for(const Case& c :
        {Case{5, 2, {2, 5}}, Case{3, -1, {0, 3}}, Case{-1, -1, {0, 10}}, Case{20, 30, {10, 10}}, Case{4, 4, {4, 4}}}) {
        // Resets the range so that a result left by the previous case cannot pass for this one.
        edit->setSelection(0, 0);
        edit->setSelection(c.a, c.b);
        EXPECT_EQ(selectionOf(edit), c.expected) << c.a << ", " << c.b;
    }
    EXPECT_EQ(edit->getCursorPos(), 10) << "the cursor does not follow the selection";
    edit->setSelection(2, 5);
    EXPECT_EQ(edit->getSelection(), "234");
    // Equal bounds count as no selection at all.
    edit->setSelection(7, 7);
    EXPECT_FALSE(edit->hasSelection());
    EXPECT_EQ(edit->getSelection(), "");
}

TEST_F(Edit, CursorPositionIsClampedAndArrowsWrapAround)
{
    const UITextEditPtr edit = make("abc");
    edit->setCursorPos(99);
    EXPECT_EQ(edit->getCursorPos(), 3);
    // A negative position stands for the end of the text and is not clamped to 0.
    edit->setCursorPos(-5);
    EXPECT_EQ(edit->getCursorPos(), 3);

    // Right from the end, 3, goes round to 0, and Left from 0 goes back to 3. Home and End do not
    // wrap: they report false when the cursor is already there.
    EXPECT_TRUE(press(edit, Fw::KeyArrowRight));
    EXPECT_EQ(edit->getCursorPos(), 0);
    EXPECT_TRUE(press(edit, Fw::KeyArrowLeft));
    EXPECT_EQ(edit->getCursorPos(), 3);
    EXPECT_TRUE(press(edit, Fw::KeyHome));
    EXPECT_EQ(edit->getCursorPos(), 0);
    EXPECT_FALSE(press(edit, Fw::KeyHome)) << "already at the start";
    EXPECT_TRUE(press(edit, Fw::KeyEnd));
    EXPECT_EQ(edit->getCursorPos(), 3);
    EXPECT_FALSE(press(edit, Fw::KeyEnd));

    // With shift navigation on, plain arrows are left to others and the cursor stays; Shift with
    // an arrow moves it instead.
    edit->setShiftNavigation(true);
    EXPECT_FALSE(press(edit, Fw::KeyArrowRight));
    EXPECT_FALSE(press(edit, Fw::KeyArrowLeft));
    EXPECT_EQ(edit->getCursorPos(), 3);
}

TEST_F(Edit, BackspaceAndDeleteFollowTheCursor)
{
    const UITextEditPtr edit = make("abcd");
    // Backspace takes "b" before the cursor and moves the cursor to 1; Delete then takes "c" after
    // the cursor, which stays at 1.
    edit->setCursorPos(2);
    EXPECT_TRUE(press(edit, Fw::KeyBackspace));
    EXPECT_EQ(edit->getText(), "acd");
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_TRUE(press(edit, Fw::KeyDelete));
    EXPECT_EQ(edit->getText(), "ad");
    EXPECT_EQ(edit->getCursorPos(), 1);

    // At the end both directions take the character before the cursor.
    edit->setCursorPos(-1);
    // True asks for the character after the cursor and false for the one before. With the cursor
    // at the end of "ad" nothing follows, so "d" goes.
    edit->removeCharacter(true);
    EXPECT_EQ(edit->getText(), "a");
    EXPECT_EQ(edit->getCursorPos(), 1);
    edit->setCursorPos(0);
    edit->removeCharacter(false);
    EXPECT_EQ(edit->getText(), "a") << "nothing before the cursor";

    // A selection goes as a whole and the cursor moves to its start.
    edit->setText("abcdef");
    edit->setSelection(1, 4);
    EXPECT_TRUE(press(edit, Fw::KeyDelete));
    EXPECT_EQ(edit->getText(), "aef");
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_FALSE(edit->hasSelection());

    edit->setText("");
    // With nothing to remove the key is not taken, and a text that is not editable refuses both
    // keys.
    EXPECT_FALSE(press(edit, Fw::KeyBackspace));
    edit->setText("x");
    edit->setEditable(false);
    EXPECT_FALSE(press(edit, Fw::KeyBackspace));
    EXPECT_FALSE(press(edit, Fw::KeyDelete));
    EXPECT_EQ(edit->getText(), "x");
}

// One row per key of the table that moves or clears: the result, the cursor and the selection
// after the key, from "abcdef" with the cursor at 3 and [1, 5) selected.
TEST_F(Edit, PlainKeysClearTheSelection)
{
    struct Row
    {
        Fw::Key key;
        bool used;
        int cursor;
        Selection selection;
    };
    const UITextEditPtr edit = make("abcdef");
    // Taken keys reset the selection to {0, 0}, not to an empty range at the cursor, while refused
    // keys leave [1, 5) alone. Tab is taken without moving the cursor, since this edit has no
    // parent to pass the focus along.
    for(const Row& row :
        {Row{Fw::KeyArrowRight, true, 4, {0, 0}}, Row{Fw::KeyArrowLeft, true, 2, {0, 0}},
         Row{Fw::KeyHome, true, 0, {0, 0}}, Row{Fw::KeyEnd, true, 6, {0, 0}}, Row{Fw::KeyTab, true, 3, {0, 0}},
         Row{Fw::KeyArrowUp, false, 3, {1, 5}}, Row{Fw::KeyArrowDown, false, 3, {1, 5}},
         Row{Fw::KeyEnter, false, 3, {1, 5}}, Row{Fw::KeyEscape, false, 3, {1, 5}}}) {
        // Both are set again for each row, because the previous key may have changed them.
        edit->setCursorPos(3);
        edit->setSelection(1, 5);
        EXPECT_EQ(press(edit, row.key), row.used) << int(row.key);
        EXPECT_EQ(edit->getCursorPos(), row.cursor) << int(row.key);
        EXPECT_EQ(selectionOf(edit), row.selection) << int(row.key);
    }
    // Up and Down are taken by a multi-line edit, and Alt combinations by none.
    edit->setMultiline(true);
    EXPECT_TRUE(press(edit, Fw::KeyArrowUp));
    EXPECT_TRUE(press(edit, Fw::KeyArrowDown));
    EXPECT_FALSE(press(edit, Fw::KeyHome, Fw::KeyboardAltModifier));
    EXPECT_FALSE(press(edit, Fw::KeyArrowLeft, Fw::KeyboardCtrlModifier | Fw::KeyboardShiftModifier));
}

TEST_F(Edit, ShiftArrowsExtendTheSelectionFromItsAnchor)
{
    const UITextEditPtr edit = make("abcdef");
    edit->setCursorPos(2);
    EXPECT_TRUE(press(edit, Fw::KeyArrowRight, Fw::KeyboardShiftModifier));
    EXPECT_TRUE(press(edit, Fw::KeyArrowRight, Fw::KeyboardShiftModifier));
    EXPECT_EQ(selectionOf(edit), (Selection{2, 4}));
    // The anchor stays at 2 while the cursor goes from 4 to 3, 2 and 1: the range shrinks to
    // nothing and then grows on the other side, giving [1, 2).
    for(int i = 0; i < 3; ++i)
        EXPECT_TRUE(press(edit, Fw::KeyArrowLeft, Fw::KeyboardShiftModifier));
    EXPECT_EQ(selectionOf(edit), (Selection{1, 2}));
    EXPECT_EQ(edit->getCursorPos(), 1);

    // Shift with Home and End select to the ends.
    edit->setCursorPos(3);
    EXPECT_TRUE(press(edit, Fw::KeyHome, Fw::KeyboardShiftModifier));
    EXPECT_EQ(selectionOf(edit), (Selection{0, 3}));
    EXPECT_EQ(edit->getCursorPos(), 0);
    EXPECT_FALSE(press(edit, Fw::KeyHome, Fw::KeyboardShiftModifier));
    edit->setCursorPos(4);
    EXPECT_TRUE(press(edit, Fw::KeyEnd, Fw::KeyboardShiftModifier));
    EXPECT_EQ(selectionOf(edit), (Selection{4, 6}));
    EXPECT_EQ(edit->getCursorPos(), 6);

    // With shift navigation the cursor moves and nothing is selected.
    edit->setShiftNavigation(true);
    // The cursor was left at 6 by End, so one step to the left gives 5.
    EXPECT_TRUE(press(edit, Fw::KeyArrowLeft, Fw::KeyboardShiftModifier));
    EXPECT_EQ(edit->getCursorPos(), 5);
    EXPECT_FALSE(edit->hasSelection());
    EXPECT_FALSE(press(edit, Fw::KeyTab, Fw::KeyboardShiftModifier));
}

TEST_F(Edit, TypingHonoursTheLengthLimitAndTheFilterWholly)
{
    const UITextEditPtr edit = make("abcd");
    edit->setMaxLength(5);
    // Typed text is passed through the base class and still reaches the text edit. The fifth
    // character just fits the limit of 5.
    EXPECT_TRUE(static_cast<UIWidget*>(edit.get())->onKeyText("e"));
    EXPECT_EQ(edit->getText(), "abcde");
    EXPECT_TRUE(static_cast<UIWidget*>(edit.get())->onKeyText("f")) << "taken though refused";
    EXPECT_EQ(edit->getText(), "abcde");
    edit->setText("abcd");
    edit->setCursorPos(-1);
    // Four characters and two more make 6, over the limit of 5. The paste is refused as a whole
    // and not cut down to "e".
    edit->paste("ef");
    EXPECT_EQ(edit->getText(), "abcd") << "two characters would pass the limit";

    // A maximum length of 0 means no limit, which leaves only the character filter at work.
    edit->setMaxLength(0);
    edit->setValidCharacters("0123456789");
    edit->setText("");
    // One character outside the filter rejects the whole paste; the valid "12" is not kept.
    edit->paste("12a");
    EXPECT_EQ(edit->getText(), "");
    edit->appendText("7");
    edit->paste("12");
    EXPECT_EQ(edit->getText(), "712");
    EXPECT_EQ(edit->getCursorPos(), 3);

    edit->setEditable(false);
    EXPECT_FALSE(static_cast<UIWidget*>(edit.get())->onKeyText("3"));
    EXPECT_EQ(edit->getText(), "712");
}

TEST_F(Edit, PastedTextIsNormalised)
{
    const UITextEditPtr edit = make("");
    // On a single line the newline becomes a space, the carriage return is dropped and the tab
    // becomes four spaces. A multi-line edit treats the text the same way except that it keeps the
    // newline.
    edit->paste("a\nb\r\tc");
    EXPECT_EQ(edit->getText(), "a b    c");
    edit->setText("");
    edit->setMultiline(true);
    edit->paste("a\nb\r\tc");
    EXPECT_EQ(edit->getText(), "a\nb    c");
    edit->paste("\r");
    EXPECT_EQ(edit->getText(), "a\nb    c") << "nothing is left to insert";

    // Insertion replaces the selection and lands at the cursor.
    edit->setText("hello");
    // The range [1, 4) holds "ell", which "ipp" replaces; the cursor ends behind the inserted
    // text, at 1 + 3 = 4.
    edit->setSelection(1, 4);
    edit->appendText("ipp");
    EXPECT_EQ(edit->getText(), "hippo");
    EXPECT_EQ(edit->getCursorPos(), 4);
}

TEST_F(Edit, EnterBreaksTheLineOnlyInMultilineMode)
{
    const UITextEditPtr edit = make("ab");
    edit->setCursorPos(1);
    // A single-line edit leaves Enter untaken, so that something else can act on it.
    EXPECT_FALSE(press(edit, Fw::KeyEnter));
    edit->setMultiline(true);
    EXPECT_TRUE(press(edit, Fw::KeyEnter));
    EXPECT_EQ(edit->getText(), "a\nb");
    EXPECT_EQ(edit->getCursorPos(), 2);

    // The text is already 3 long, so another newline would exceed the limit. The key is still
    // taken even though nothing is inserted.
    edit->setMaxLength(3);
    EXPECT_TRUE(press(edit, Fw::KeyEnter));
    EXPECT_EQ(edit->getText(), "a\nb") << "over the limit";
    // The length limit is lifted so that only the filter, which lacks the newline, can refuse the
    // insertion.
    edit->setMaxLength(0);
    edit->setValidCharacters("ab");
    EXPECT_TRUE(press(edit, Fw::KeyEnter));
    EXPECT_EQ(edit->getText(), "a\nb") << "not among the valid characters";
    edit->setValidCharacters("");
    edit->setEditable(false);
    EXPECT_FALSE(press(edit, Fw::KeyEnter));
}

TEST_F(Edit, CtrlKeysCopyCutPasteAndSelectAll)
{
    const UITextEditPtr edit = make("hello world");
    // A known value on the clipboard shows that a refused copy leaves it untouched.
    setClipboard("before");
    EXPECT_FALSE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier)) << "no selection";
    EXPECT_EQ(clipboard(), "before");

    EXPECT_TRUE(press(edit, Fw::KeyA, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(selectionOf(edit), (Selection{0, 11}));
    edit->setSelection(6, 11);
    EXPECT_TRUE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(clipboard(), "world");
    EXPECT_EQ(edit->getText(), "hello world");

    // The range [0, 6) includes the space, so the cut leaves "world" without a leading blank.
    edit->setSelection(0, 6);
    EXPECT_TRUE(press(edit, Fw::KeyX, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(clipboard(), "hello ");
    EXPECT_EQ(edit->getText(), "world");

    edit->setCursorPos(-1);
    // Pasting by key normalises the text as paste() does: the tab arrives as four spaces.
    setClipboard("\tx");
    EXPECT_TRUE(press(edit, Fw::KeyV, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->getText(), "world    x");

    // Not selectable: no select-all, copy or cut by keys; not editable: no cut or paste.
    edit->setSelection(0, 5);
    edit->setSelectable(false);
    EXPECT_FALSE(press(edit, Fw::KeyA, Fw::KeyboardCtrlModifier));
    EXPECT_FALSE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier));
    EXPECT_FALSE(press(edit, Fw::KeyX, Fw::KeyboardCtrlModifier));
    edit->setSelectable(true);
    edit->setEditable(false);
    EXPECT_FALSE(press(edit, Fw::KeyX, Fw::KeyboardCtrlModifier));
    EXPECT_FALSE(press(edit, Fw::KeyV, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->getText(), "world    x");
    EXPECT_TRUE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(clipboard(), "world");
    edit->setText("");
    EXPECT_FALSE(press(edit, Fw::KeyA, Fw::KeyboardCtrlModifier)) << "nothing to select";
}

TEST_F(Edit, ScriptCopyAndCutIgnoreTheFlagsButCutStillRemoves)
{
    const UITextEditPtr edit = make("abcdef");
    edit->setEditable(false);
    edit->setSelectable(false);
    edit->setSelection(1, 3);
    // Both flags are off, yet the script call returns the removed text and puts it on the
    // clipboard; the flags hold back the keys only.
    EXPECT_EQ(edit->cut(), "bc");
    EXPECT_EQ(clipboard(), "bc");
    EXPECT_EQ(edit->getText(), "adef");
    // A copy with nothing selected returns an empty string and must not overwrite the clipboard.
    EXPECT_EQ(edit->copy(), "") << "no selection left";
    EXPECT_EQ(clipboard(), "bc");
}

// A hidden text is a secret: neither the keys nor the script calls put it on the clipboard,
// but a cut still removes the selection.
TEST_F(Edit, HiddenTextNeverReachesTheClipboardButACutStillRemoves)
{
    const UITextEditPtr edit = make("secret");
    edit->setTextHidden(true);
    setClipboard("before");
    edit->setSelection(0, 6);
    // Copy by key is refused because it would have no effect, while the cut below is taken because
    // it still removes the selection.
    EXPECT_FALSE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->copy(), "");
    EXPECT_EQ(edit->getSelection(), "secret") << "scripts still read their own field";

    EXPECT_TRUE(press(edit, Fw::KeyX, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->getText(), "");
    edit->setText("secret");
    edit->setSelection(1, 3);
    // The range [1, 3) holds "ec". It is removed, but the call returns an empty string instead of
    // the hidden characters.
    EXPECT_EQ(edit->cut(), "");
    EXPECT_EQ(edit->getText(), "sret");
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_EQ(clipboard(), "before");

    // Pasting into a password field is allowed.
    edit->setSelection(0, 4);
    // The pasted "before" also proves that none of the copies and cuts above reached the
    // clipboard.
    EXPECT_TRUE(press(edit, Fw::KeyV, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->getText(), "before");
}

TEST_F(Edit, TabMovesTheFocusAlongTheParent)
{
    const UIWidgetPtr parent(new UIWidget);
    m_made.push_back(parent);
    const UITextEditPtr first = make("one");
    const UITextEditPtr second = make("two");
    parent->addChild(first);
    parent->addChild(second);
    parent->focusChild(first, Fw::ActiveFocusReason);
    // The cursor is moved away from the end so that finding it at 3 later can only come from the
    // focus change.
    second->setCursorPos(0);
    EXPECT_TRUE(press(first, Fw::KeyTab));
    EXPECT_EQ(parent->getFocusedChild(), second);
    EXPECT_EQ(second->getCursorPos(), 3) << "focus by keyboard puts the cursor at the end";
    second->setSelection(0, 2);
    EXPECT_TRUE(press(second, Fw::KeyTab, Fw::KeyboardShiftModifier));
    EXPECT_EQ(parent->getFocusedChild(), first);
    EXPECT_FALSE(second->hasSelection()) << "losing the focus clears the selection";

    // Without a parent Tab is still taken; only an existing selection is cleared.
    const UITextEditPtr alone = make("abc");
    alone->setSelection(0, 2);
    EXPECT_TRUE(press(alone, Fw::KeyTab));
    EXPECT_FALSE(alone->hasSelection());
}

TEST_F(Edit, MouseSelectsBetweenThePressAndTheMove)
{
    const UITextEditPtr edit = make("abcdef");
    UIWidget* widget = edit.get();
    // Between glyphs 1 and 2, then on glyph 4.
    EXPECT_TRUE(widget->onMousePress(Point(glyphRect(2).left() - 1, 55), Fw::MouseLeftButton));
    // The press sets the cursor and an empty range at the same position, which serves as the
    // anchor for the moves that follow.
    EXPECT_EQ(edit->getCursorPos(), 2);
    EXPECT_EQ(selectionOf(edit), (Selection{2, 2}));
    EXPECT_FALSE(widget->onMouseMove(Point(glyphRect(4).left(), 55), Point(1, 0))) << "not pressed";
    // Calling the press handler directly does not set the pressed state, so the test sets it by
    // hand; without it a move is ignored.
    edit->setState(Fw::PressedState, true);
    EXPECT_TRUE(widget->onMouseMove(Point(glyphRect(4).left(), 55), Point(1, 0)));
    EXPECT_EQ(selectionOf(edit), (Selection{2, 4}));
    EXPECT_EQ(edit->getCursorPos(), 4);
    // Moving back past the anchor at 2 puts the range on its other side, so [2, 4) becomes [0, 2).
    EXPECT_TRUE(widget->onMouseMove(Point(glyphRect(0).left(), 55), Point(-1, 0)));
    EXPECT_EQ(selectionOf(edit), (Selection{0, 2}));

    EXPECT_FALSE(widget->onMousePress(Point(101, 55), Fw::MouseRightButton));
    edit->setSelectable(false);
    EXPECT_FALSE(widget->onMouseMove(Point(130, 55), Point(1, 0)));
    EXPECT_FALSE(widget->onDoubleClick(Point(101, 55)));
    edit->setSelectable(true);
    // A double click selects the whole text, wherever it lands, but only when the text is
    // selectable and not empty.
    EXPECT_TRUE(widget->onDoubleClick(Point(101, 55)));
    EXPECT_EQ(selectionOf(edit), (Selection{0, 6}));

    edit->setText("");
    EXPECT_TRUE(widget->onMousePress(Point(101, 55), Fw::MouseLeftButton)) << "an empty text takes the press";
    EXPECT_FALSE(widget->onDoubleClick(Point(101, 55)));
}

TEST_F(Edit, HoverShowsTheTextCursorWhenNoOtherIsShown)
{
    auto services = std::make_unique<FakeNativeServices>();
    WIN32Window window;
    window.setNativeServices(std::move(services));
    window.init();
    // Supplies a blank 32 x 32 image for any name, so the cursor files named below need not exist.
    window.setImageLoader([](const std::string&) -> std::optional<WindowImage> {
        return WindowImage{Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0)};
    });
    // The global mouse object now points at a local window, so it must be detached again before
    // this test returns.
    g_mouse.setWindow(&window);
    g_mouse.addCursor("text", "text.png", Point(0, 0));
    g_mouse.addCursor("hand", "hand.png", Point(0, 0));

    const UITextEditPtr edit = make("abc");
    UIWidget* widget = edit.get();
    widget->onHoverChange(true);
    EXPECT_TRUE(g_mouse.isCursorChanged());
    widget->onHoverChange(false);
    EXPECT_FALSE(g_mouse.isCursorChanged());

    // Another cursor shown: a hover pushes nothing.
    g_mouse.pushCursor("hand");
    // Had this hover pushed the text cursor, popping "hand" would leave it shown and the next
    // check would fail.
    widget->onHoverChange(true);
    g_mouse.popCursor("hand");
    EXPECT_FALSE(g_mouse.isCursorChanged());

    edit->setChangeCursorImage(false);
    widget->onHoverChange(true);
    EXPECT_FALSE(g_mouse.isCursorChanged());

    // The cursors are dropped and the window pointer is cleared while the window is still alive;
    // only then is the window terminated.
    g_mouse.terminate();
    g_mouse.setWindow(nullptr);
    window.terminate();
}

TEST_F(Edit, LuaHandlersRunFirstAndEveryEditRaisesOneTextChange)
{
    const UITextEditPtr edit = make("abc");
    // The change handler records each event as "old>new". The key handler returns true for key 3,
    // Backspace, which keeps the edit from handling it.
    run(R"(
        function edit.onTextChange(self, text, old) table.insert(events, old .. '>' .. text) end
        function edit.onKeyPress(self, key) return key == 3 end
    )");
    EXPECT_TRUE(press(edit, Fw::KeyBackspace));
    EXPECT_EQ(edit->getText(), "abc") << "the script took Backspace";
    EXPECT_TRUE(press(edit, Fw::KeyDelete)) << "at the end it removes the last character";
    edit->paste("xy");
    // Backspace leaves no entry, Delete takes "c" and leaves one, and pasting two characters also
    // counts as a single change.
    EXPECT_EQ(eval("table.concat(events, ' ')"), "abc>ab ab>abxy");
}

TEST_F(Edit, LuaClassCreatesTextEditsAndRefusesPlainWidgets)
{
    // The bounds (4, 1) are put in order and select "ell" from "hello". The arguments of create()
    // give the new edit no parent, hence the nil.
    run(R"(
        local e = UITextEdit.create(1, 2)
        e:setText('hello')
        e:setSelection(4, 1)
        result = e:getText() .. ' ' .. e:getSelection() .. ' ' .. tostring(e:getParent()) .. ' ' .. e:getCursorPos()
        e:destroy()
    )");
    EXPECT_EQ(eval("result"), "hello ell nil 0");
    // Passing a plain widget to a text edit method must raise a Lua error, which pcall() turns
    // into false.
    run(R"(ok, message = pcall(function() return UITextEdit.getTextTotalSize(UIWidget.create()) end))");
    EXPECT_EQ(eval("ok"), "false");
    run("p = UIParticles.create() p:addEffect('unknown') p:destroy()");
}

// A text edit that is not selectable keeps its selection over a text change; a shorter text
// then selects only what is left of the range.
TEST_F(Edit, SelectionPastAShorterTextSelectsOnlyWhatRemains)
{
    const UITextEditPtr edit = make("abcdef");
    edit->setSelectable(false);
    edit->setSelection(2, 6);
    edit->setText("abc");
    // The stored bounds are not clamped when the text changes; the cut to the text's length
    // happens on reading. Of [2, 6) only position 2, "c", lies within "abc", and nothing lies
    // within "a".
    EXPECT_EQ(selectionOf(edit), (Selection{2, 6}));
    EXPECT_EQ(edit->getSelection(), "c");
    edit->setText("a");
    EXPECT_EQ(edit->getSelection(), "");
    setClipboard("before");
    EXPECT_EQ(edit->copy(), "");
    EXPECT_EQ(clipboard(), "before") << "nothing is left to copy";
    // The selection covers nothing that still exists, so deleting only clears it: the remaining
    // "a" stays, and the cursor ends at 1, within the text.
    edit->del(false);
    EXPECT_EQ(edit->getText(), "a");
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_FALSE(edit->hasSelection());
}
