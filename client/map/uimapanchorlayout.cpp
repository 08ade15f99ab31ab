/*
 * Ties widgets to map positions by adding one position anchor per edge to the ordinary anchor
 * layout.
 */
#include <client/map/uimapanchorlayout.h>

#include <client/map/uipositionanchor.h>

void UIMapAnchorLayout::addPositionAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                                          const Position& hookedPosition, Fw::AnchorEdge hookedEdge)
{
    if(!anchoredWidget)
        return;
    addAnchorObject(anchoredWidget,
                    stdext::make_shared_object<UIPositionAnchor>(anchoredEdge, hookedPosition, hookedEdge));
}

void UIMapAnchorLayout::centerInPosition(const UIWidgetPtr& widget, const Position& position)
{
    // Two centre anchors fix the place and leave the size to the widget.
    addPositionAnchor(widget, Fw::AnchorHorizontalCenter, position, Fw::AnchorHorizontalCenter);
    addPositionAnchor(widget, Fw::AnchorVerticalCenter, position, Fw::AnchorVerticalCenter);
}

void UIMapAnchorLayout::fillPosition(const UIWidgetPtr& widget, const Position& position)
{
    // All four sides are tied, so the position decides the widget's size as well as its place.
    addPositionAnchor(widget, Fw::AnchorLeft, position, Fw::AnchorLeft);
    addPositionAnchor(widget, Fw::AnchorRight, position, Fw::AnchorRight);
    addPositionAnchor(widget, Fw::AnchorTop, position, Fw::AnchorTop);
    addPositionAnchor(widget, Fw::AnchorBottom, position, Fw::AnchorBottom);
}
