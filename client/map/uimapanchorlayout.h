#pragma once

#include <client/map/position.h>
#include <framework/ui/uianchorlayout.h>

class UIMapAnchorLayout;
using UIMapAnchorLayoutPtr = stdext::shared_object_ptr<UIMapAnchorLayout>;

// The minimap's layout: an anchor layout whose children may also be anchored to map positions.
class UIMapAnchorLayout : public UIAnchorLayout
{
public:
    using UIAnchorLayout::UIAnchorLayout;

    // Nothing for a null widget.
    void addPositionAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge,
                           const Position& hookedPosition, Fw::AnchorEdge hookedEdge);
    void centerInPosition(const UIWidgetPtr& widget, const Position& position);
    void fillPosition(const UIWidgetPtr& widget, const Position& position);
};
