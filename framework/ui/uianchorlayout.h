#pragma once

#include <string>
#include <unordered_map>

#include <framework/ui/uianchorgroup.h>
#include <framework/ui/uilayout.h>

// Places each anchored child from the edges its anchors follow, bringing the widgets it
// depends on up to date first. The default layout of a widget with children.
class UIAnchorLayout : public UILayout
{
public:
    using UILayout::UILayout;

    void addWidget(const UIWidgetPtr& widget) override { update(); }
    void removeWidget(const UIWidgetPtr& widget) override;
    bool isUIAnchorLayout() override { return true; }

    void addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId,
                   Fw::AnchorEdge hookedEdge);
    void centerIn(const UIWidgetPtr& widget, const std::string& hookedWidgetId);
    void fill(const UIWidgetPtr& widget, const std::string& hookedWidgetId);
    void removeAnchors(const UIWidgetPtr& widget) { removeWidget(widget); }
    bool hasAnchors(const UIWidgetPtr& widget) const { return m_anchorsGroups.count(widget) > 0; }

protected:
    bool internalUpdate() override;
    // Anchors subclasses may make their own kinds of anchor.
    virtual bool updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& anchorGroup, UIWidgetPtr& first);
    // Adds the anchor to the widget's group, making the group when there is none.
    void addAnchorObject(const UIWidgetPtr& anchoredWidget, const UIAnchorPtr& anchor);

    std::unordered_map<UIWidgetPtr, UIAnchorGroupPtr> m_anchorsGroups;
};
