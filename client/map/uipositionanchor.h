#pragma once

#include <client/map/position.h>
#include <framework/ui/uianchor.h>

// An anchor whose hooked point is an edge of the rectangle that a map position's tile covers on
// the minimap holding the anchored child, so markers follow the minimap's camera and zoom.
class UIPositionAnchor : public UIAnchor
{
public:
    UIPositionAnchor(Fw::AnchorEdge anchoredEdge, const Position& hookedPosition, Fw::AnchorEdge hookedEdge)
        : UIAnchor(anchoredEdge, std::string(), hookedEdge), m_hookedPosition(hookedPosition)
    {}

    // Always the layout's parent, the minimap.
    UIWidgetPtr getHookedWidget(const UIWidgetPtr& widget, const UIWidgetPtr& parentWidget) override;
    // 0 when the minimap is no minimap or cannot place the position.
    int getHookedPoint(const UIWidgetPtr& hookedWidget, const UIWidgetPtr& parentWidget) override;

    const Position& getHookedPosition() const { return m_hookedPosition; }

private:
    Position m_hookedPosition;
};
