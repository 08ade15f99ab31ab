#pragma once

#include <framework/ui/uiwidget.h>

class UIProgressRect;
using UIProgressRectPtr = stdext::shared_object_ptr<UIProgressRect>;

// Darkens, in its background colour, the part of its padding rect that a progress has not yet
// reached, going clockwise from the top centre (cooldown overlays).
class UIProgressRect : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override;

    // Kept in 0..100; anything not above 0, not-a-number too, is 0.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;

private:
    float m_percent = 0.0f;
};
