#pragma once

#include <framework/ui/uiboxlayout.h>

// Stacks the visible children from top to bottom, or from bottom to top when aligned bottom.
class UIVerticalLayout : public UIBoxLayout
{
public:
    using UIBoxLayout::UIBoxLayout;

    void applyStyle(const QZMLNodePtr& styleNode) override;
    bool isUIVerticalLayout() override { return true; }

    void setAlignBottom(bool alignBottom);
    bool isAlignBottom() const { return m_alignBottom; }

protected:
    bool internalUpdate() override { return layOut(true, m_alignBottom); }

private:
    bool m_alignBottom = false;
};
