#pragma once

#include <framework/ui/uiboxlayout.h>

// Lines the visible children up from left to right, or from right to left when aligned right.
class UIHorizontalLayout : public UIBoxLayout
{
public:
    using UIBoxLayout::UIBoxLayout;

    void applyStyle(const QZMLNodePtr& styleNode) override;
    bool isUIHorizontalLayout() override { return true; }

    void setAlignRight(bool alignRight);
    bool isAlignRight() const { return m_alignRight; }

protected:
    bool internalUpdate() override { return layOut(false, m_alignRight); }

private:
    bool m_alignRight = false;
};
