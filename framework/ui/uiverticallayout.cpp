/*
 * Reads the one style key this layout adds, align-bottom, after the box layout's own, and calls
 * update whenever it is set.
 */
#include <framework/ui/uiverticallayout.h>

#include <framework/qzml/qzmlnode.h>

void UIVerticalLayout::applyStyle(const QZMLNodePtr& styleNode)
{
    UIBoxLayout::applyStyle(styleNode);
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "align-bottom")
            setAlignBottom(node->value<bool>());
    }
}

void UIVerticalLayout::setAlignBottom(bool alignBottom)
{
    m_alignBottom = alignBottom;
    update();
}
