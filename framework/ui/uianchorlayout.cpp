/*
 * Keeps a group of anchors per widget and turns them into rectangles. Adding or removing anchors
 * asks for an update; internalUpdate then marks all groups stale and places their widgets one by
 * one. Before updateWidget reads an edge of a sibling whose group is still stale, it places that
 * sibling by recursion, so hooked edges are settled first unless a cycle prevents it. The updated
 * flag spares a widget a second placing in the same pass, and the updating flag stops cycles.
 */
#include <framework/ui/uianchorlayout.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>
#include <framework/ui/uiwidget.h>

namespace {

void moveVertically(Rect& rect, int top)
{
    rect.moveTo(Point(rect.left(), top));
}

void moveHorizontally(Rect& rect, int left)
{
    rect.moveTo(Point(left, rect.top()));
}

// Applies one hooked point to the anchored edge: the first anchor on an axis moves the
// rectangle, a second one on the same axis sets only its edge. Centres always move.
void applyAnchor(Rect& rect, Fw::AnchorEdge edge, int point, const UIWidgetPtr& widget, bool& verticalSet,
                 bool& horizontalSet)
{
    switch(edge) {
    case Fw::AnchorTop:
        point += widget->getMarginTop();
        verticalSet ? rect.setTop(point) : moveVertically(rect, point);
        verticalSet = true;
        break;
    case Fw::AnchorBottom:
        point -= widget->getMarginBottom();
        // Moving by the bottom edge keeps the height: with top 10, bottom 29, a hooked point of
        // 100 and a margin of 5, the top goes to 95 - 19 = 76 and the bottom lands on 95.
        verticalSet ? rect.setBottom(point) : moveVertically(rect, point - (rect.bottom() - rect.top()));
        verticalSet = true;
        break;
    case Fw::AnchorLeft:
        point += widget->getMarginLeft();
        horizontalSet ? rect.setLeft(point) : moveHorizontally(rect, point);
        horizontalSet = true;
        break;
    case Fw::AnchorRight:
        point -= widget->getMarginRight();
        horizontalSet ? rect.setRight(point) : moveHorizontally(rect, point - (rect.right() - rect.left()));
        horizontalSet = true;
        break;
    case Fw::AnchorVerticalCenter:
        // The margins shift the centre by their difference: a point of 100, a top margin of 4, no
        // bottom margin and edges at 0 and 19 give a top of 100 + 4 - 9 = 95.
        moveVertically(rect,
                       point + widget->getMarginTop() - widget->getMarginBottom() - (rect.bottom() - rect.top()) / 2);
        verticalSet = true;
        break;
    case Fw::AnchorHorizontalCenter:
        moveHorizontally(rect,
                         point + widget->getMarginLeft() - widget->getMarginRight() - (rect.right() - rect.left()) / 2);
        horizontalSet = true;
        break;
    default: break;
    }
}

} // namespace

void UIAnchorLayout::addAnchorObject(const UIWidgetPtr& anchoredWidget, const UIAnchorPtr& anchor)
{
    // The subscript inserts a null pointer for a widget that has no group yet, which the next
    // check replaces.
    UIAnchorGroupPtr& group = m_anchorsGroups[anchoredWidget];
    if(!group)
        group = stdext::make_shared_object<UIAnchorGroup>();
    group->addAnchor(anchor);
    update();
}

void UIAnchorLayout::addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                               const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    if(!anchoredWidget)
        return;
    addAnchorObject(anchoredWidget, stdext::make_shared_object<UIAnchor>(anchoredEdge, hookedWidgetId, hookedEdge));
}

void UIAnchorLayout::centerIn(const UIWidgetPtr& widget, const std::string& hookedWidgetId)
{
    addAnchor(widget, Fw::AnchorHorizontalCenter, hookedWidgetId, Fw::AnchorHorizontalCenter);
    addAnchor(widget, Fw::AnchorVerticalCenter, hookedWidgetId, Fw::AnchorVerticalCenter);
}

void UIAnchorLayout::fill(const UIWidgetPtr& widget, const std::string& hookedWidgetId)
{
    // The order counts for a widget without earlier anchors: left moves the rectangle and right
    // then stretches it, and likewise top and bottom.
    addAnchor(widget, Fw::AnchorLeft, hookedWidgetId, Fw::AnchorLeft);
    addAnchor(widget, Fw::AnchorRight, hookedWidgetId, Fw::AnchorRight);
    addAnchor(widget, Fw::AnchorTop, hookedWidgetId, Fw::AnchorTop);
    addAnchor(widget, Fw::AnchorBottom, hookedWidgetId, Fw::AnchorBottom);
}

void UIAnchorLayout::removeWidget(const UIWidgetPtr& widget)
{
    m_anchorsGroups.erase(widget);
    update();
}

bool UIAnchorLayout::internalUpdate()
{
    if(m_anchorsGroups.empty())
        return false;
    // All groups are marked before the first is placed, because placing one can already reach
    // others through its hooks.
    for(auto& [widget, group] : m_anchorsGroups)
        group->setUpdated(false);
    // Placing a widget may run handlers that change the groups: walk a copy.
    const auto groups = m_anchorsGroups;
    bool changed = false;
    for(const auto& [widget, group] : groups) {
        // Placed earlier in this pass, for instance because another widget hooks to it.
        if(group->isUpdated())
            continue;
        UIWidgetPtr first;
        changed |= updateWidget(widget, group, first);
    }
    return changed;
}

bool UIAnchorLayout::updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& anchorGroup, UIWidgetPtr& first)
{
    const UIWidgetPtr parent = m_parentWidget;
    if(!parent)
        return false;
    // A group still being placed was reached again: a cycle, at whatever depth it closes.
    if(first == widget || anchorGroup->isUpdating()) {
        // The caller goes on with this widget's present rectangle, so two widgets hooked to each
        // other are still placed: the second from the first one's old edges, then the first from
        // the second one's new edges.
        g_logger.error(
            stdext::format("child '%s' of parent widget '%s' is recursively anchored to itself, please fix this",
                           widget->getId(), parent->getId()));
        return false;
    }
    if(!first)
        first = widget;

    anchorGroup->setUpdating(true);
    // Starting from the present rectangle lets an axis without usable anchors keep its position
    // and size.
    Rect rect = widget->getRect();
    bool verticalSet = false;
    bool horizontalSet = false;
    for(const UIAnchorPtr& anchor : anchorGroup->getAnchors()) {
        if(anchor->getHookedEdge() == Fw::AnchorNone)
            continue;
        const UIWidgetPtr hooked = anchor->getHookedWidget(widget, parent);
        if(!hooked)
            continue;
        if(hooked != parent) {
            // A sibling without a group is not placed by this layout's anchors, so its rectangle
            // is used as it stands.
            const auto it = m_anchorsGroups.find(hooked);
            if(it != m_anchorsGroups.end() && !it->second->isUpdated())
                updateWidget(hooked, it->second, first);
        }
        applyAnchor(rect, anchor->getAnchoredEdge(), anchor->getHookedPoint(hooked, parent), widget, verticalSet,
                    horizontalSet);
    }
    // Cleared before setRect, which may run handlers, so that reaching this group again from there
    // is not taken for a cycle.
    anchorGroup->setUpdating(false);
    const bool changed = widget->setRect(rect);
    anchorGroup->setUpdated(true);
    return changed;
}
