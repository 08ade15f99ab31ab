/*
 * Resolves an anchor in two steps: the layout first asks which widget the anchor refers to, then
 * for the coordinate of the hooked edge on that widget.
 */
#include <framework/ui/uianchor.h>

#include <framework/ui/uiwidget.h>

UIWidgetPtr UIAnchor::getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget)
{
    if(!parentWidget)
        return nullptr;
    // The three words are tested before ids, so a child whose own id is "next" cannot be hooked by
    // that id.
    if(m_hookedWidgetId == "parent")
        return parentWidget;
    if(m_hookedWidgetId == "next")
        return parentWidget->getChildAfter(widget);
    if(m_hookedWidgetId == "prev")
        return parentWidget->getChildBefore(widget);
    return parentWidget->getChildById(m_hookedWidgetId);
}

int UIAnchor::getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget)
{
    Rect rect = hookedWidget->getRect();
    Point offset;
    // Children follow the parent's padding rectangle shifted by its virtual offset: a padding top
    // of 20 with an offset of 50 gives -30.
    if(hookedWidget == parentWidget) {
        rect = parentWidget->getPaddingRect();
        offset = parentWidget->getVirtualOffset();
    }
    switch(m_hookedEdge) {
    case Fw::AnchorTop: return rect.top() - offset.y;
    case Fw::AnchorBottom: return rect.bottom() - offset.y;
    case Fw::AnchorLeft: return rect.left() - offset.x;
    case Fw::AnchorRight: return rect.right() - offset.x;
    case Fw::AnchorVerticalCenter: return rect.top() + (rect.bottom() - rect.top()) / 2 - offset.y;
    case Fw::AnchorHorizontalCenter: return rect.left() + (rect.right() - rect.left()) / 2 - offset.x;
    default: return 0;
    }
}
