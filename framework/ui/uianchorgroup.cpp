/*
 * Adds anchors by edge; a replacement keeps the old one's place in the order of application.
 */
#include <framework/ui/uianchorgroup.h>

void UIAnchorGroup::addAnchor(const UIAnchorPtr& anchor)
{
    for(UIAnchorPtr& existing : m_anchors) {
        if(existing->getAnchoredEdge() == anchor->getAnchoredEdge()) {
            existing = anchor;
            return;
        }
    }
    m_anchors.push_back(anchor);
}
