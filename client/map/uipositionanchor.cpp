/*
 * Resolves an anchor to a map position: the parent widget is taken as the hooked one, and the
 * rectangle it gives for the position's tile supplies the edge coordinate.
 */
#include <client/map/uipositionanchor.h>

#include <client/map/uiminimap.h>

UIWidgetPtr UIPositionAnchor::getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget)
{
    return parentWidget;
}

int UIPositionAnchor::getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget)
{
    const auto minimap = hookedWidget ? hookedWidget->dynamic_self_cast<UIMinimap>() : nullptr;
    if(!minimap)
        return 0;
    const Rect rect = minimap->getTileRect(m_hookedPosition);
    // Reversed edges mean there is no tile area to anchor to.
    if(rect.right() < rect.left() || rect.bottom() < rect.top())
        return 0;
    switch(getHookedEdge()) {
    case Fw::AnchorTop: return rect.top();
    case Fw::AnchorBottom: return rect.bottom();
    case Fw::AnchorLeft: return rect.left();
    case Fw::AnchorRight: return rect.right();
    // Offsets the near edge by half the span: top 10 and bottom 41 give 10 + (31 >> 1) = 25.
    case Fw::AnchorVerticalCenter: return rect.top() + ((rect.bottom() - rect.top()) >> 1);
    case Fw::AnchorHorizontalCenter: return rect.left() + ((rect.right() - rect.left()) >> 1);
    default: return 0;
    }
}
