// UITextEdit style keys, read after the widget's own.
#include <framework/ui/uitextedit.h>

#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uistylekeys.h>

namespace {

using uistyle::KeyTable;
using uistyle::with;

// The downcast is unchecked: on a widget of another kind it would be undefined behaviour. The
// callbacks in the table get *this from UITextEdit::onStyleApply, which keeps the rule as long as
// the table is used only there.
UITextEdit& edit(UIWidget& widget)
{
    return static_cast<UITextEdit&>(widget);
}

const KeyTable& textEditStyleKeys()
{
    // Built once, on the first call, and then shared by the text edits. A lambda stands where the
    // value needs more than one setter call or a conversion: max-length is read as int and cast,
    // so -1 becomes 4294967295.
    static const KeyTable keys = {
        {"text",
         [](UIWidget& w, const QZMLNode& n) {
             UITextEdit& textEdit = edit(w);
             textEdit.setText(n.value<std::string>());
             // The cursor goes behind the last byte of the text as stored, so "abc" gives 3.
             // setText has to run first because the length is read back from the widget.
             textEdit.setCursorPos(static_cast<int>(textEdit.getText().length()));
         }},
        {"text-hidden", with(&UITextEdit::setTextHidden)},
        {"shift-navigation", with(&UITextEdit::setShiftNavigation)},
        {"multiline", with(&UITextEdit::setMultiline)},
        {"max-length",
         [](UIWidget& w, const QZMLNode& n) { edit(w).setMaxLength(static_cast<uint32>(n.value<int>())); }},
        {"editable", with(&UITextEdit::setEditable)},
        {"selectable", with(&UITextEdit::setSelectable)},
        {"selection-color", with(&UITextEdit::setSelectionColor)},
        {"selection-background-color", with(&UITextEdit::setSelectionBackgroundColor)},
        {"selection",
         [](UIWidget& w, const QZMLNode& n) {
             const Point selection = n.value<Point>();
             edit(w).setSelection(selection.x, selection.y);
         }},
        {"cursor-visible", with(&UITextEdit::setCursorVisible)},
        {"change-cursor-image", with(&UITextEdit::setChangeCursorImage)},
        {"auto-scroll", with(&UITextEdit::setAutoScroll)},
    };
    return keys;
}

} // namespace

void UITextEdit::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    // The base call can end with the widget destroyed; the edit's own keys are then skipped.
    if(isDestroyed())
        return;

    // Null values leave the edit's settings as they are.
    const KeyTable& keys = textEditStyleKeys();
    // Keys take effect in the order the style lists them, not in table order, so a selection
    // written before text is applied before it.
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->isNull())
            continue;
        if(const auto it = keys.find(node->tag()); it != keys.end())
            it->second(*this, *node);
    }
}
