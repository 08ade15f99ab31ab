/*
 * Reads the align-right style entry after the base layout's own entries; setting the side runs an
 * update even when nothing changed.
 */
#include <framework/ui/uihorizontallayout.h>

#include <framework/qzml/qzmlnode.h>

void UIHorizontalLayout::applyStyle(const QZMLNodePtr& styleNode)
{
    UIBoxLayout::applyStyle(styleNode);
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "align-right")
            setAlignRight(node->value<bool>());
    }
}

void UIHorizontalLayout::setAlignRight(bool alignRight)
{
    m_alignRight = alignRight;
    update();
}
