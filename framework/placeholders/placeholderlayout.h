#pragma once

#include <algorithm>
#include <string>

#include <framework/lua/luaobject.h>
#include <framework/ui/uiwidget.h>

// Stands in for the layouts until they are built: the operations a widget calls on its own
// layout and on its parent's. Nothing makes one of these yet, so widgets run without layouts.
class UILayout : public LuaObject
{
public:
    explicit UILayout(UIWidgetPtr parentWidget) : m_parentWidget(std::move(parentWidget)) {}

    void update() {}
    void updateLater() {}
    void disableUpdates() { ++m_updateDisabled; }
    void enableUpdates() { m_updateDisabled = std::max(0, m_updateDisabled - 1); }
    void setParent(UIWidgetPtr parentWidget) { m_parentWidget = std::move(parentWidget); }
    UIWidgetPtr getParentWidget() const { return m_parentWidget; }

    virtual void addWidget(const UIWidgetPtr& widget) {}
    virtual void removeWidget(const UIWidgetPtr& widget) {}
    virtual bool isUIAnchorLayout() { return false; }

private:
    UIWidgetPtr m_parentWidget;
    int m_updateDisabled = 0;
};

class UIAnchorLayout : public UILayout
{
public:
    using UILayout::UILayout;

    bool isUIAnchorLayout() override { return true; }
    bool hasAnchors(const UIWidgetPtr& widget) const { return false; }
    void addAnchor(const UIWidgetPtr& anchoredWidget, Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId,
                   Fw::AnchorEdge hookedEdge) {}
    void removeAnchors(const UIWidgetPtr& anchoredWidget) { removeWidget(anchoredWidget); }
};
