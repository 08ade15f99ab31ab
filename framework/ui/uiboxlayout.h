#pragma once

#include <framework/ui/uilayout.h>

// Base of the layouts that line the visible children up along one axis, with a spacing
// between them and optionally sizing the parent to fit them.
class UIBoxLayout : public UILayout
{
public:
    using UILayout::UILayout;

    void applyStyle(const QZMLNodePtr& styleNode) override;
    void addWidget(const UIWidgetPtr& widget) override { update(); }
    void removeWidget(const UIWidgetPtr& widget) override { update(); }
    bool isUIBoxLayout() override { return true; }

    void setSpacing(int spacing);
    void setFitChildren(bool fitChildren);
    int getSpacing() const { return m_spacing; }
    bool isFitChildren() const { return m_fitChildren; }

protected:
    // One pass along the axis; reversed lines the children up from the far edge. Used by the
    // vertical layout as is and by the horizontal one with the axes exchanged.
    bool layOut(bool vertical, bool reversed);

    bool m_fitChildren = false;
    int m_spacing = 0;
};
