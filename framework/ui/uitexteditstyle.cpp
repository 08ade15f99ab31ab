// UITextEdit style keys, read after the widget's own.
#include <framework/ui/uitextedit.h>

#include <framework/qzml/qzmlnode.h>

void UITextEdit::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;

    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->isNull())
            continue;
        const std::string& tag = node->tag();
        if(tag == "text") {
            setText(node->value<std::string>());
            setCursorPos(static_cast<int>(getText().length()));
        } else if(tag == "text-hidden") {
            setTextHidden(node->value<bool>());
        } else if(tag == "shift-navigation") {
            setShiftNavigation(node->value<bool>());
        } else if(tag == "multiline") {
            setMultiline(node->value<bool>());
        } else if(tag == "max-length") {
            setMaxLength(static_cast<uint32>(node->value<int>()));
        } else if(tag == "editable") {
            setEditable(node->value<bool>());
        } else if(tag == "selectable") {
            setSelectable(node->value<bool>());
        } else if(tag == "selection-color") {
            setSelectionColor(node->value<Color>());
        } else if(tag == "selection-background-color") {
            setSelectionBackgroundColor(node->value<Color>());
        } else if(tag == "selection") {
            const Point selection = node->value<Point>();
            setSelection(selection.x, selection.y);
        } else if(tag == "cursor-visible") {
            setCursorVisible(node->value<bool>());
        } else if(tag == "change-cursor-image") {
            setChangeCursorImage(node->value<bool>());
        } else if(tag == "auto-scroll") {
            m_autoScroll = node->value<bool>();
        }
    }
}
