#pragma once

#include <string>
#include <vector>

#include <framework/graphics/particleeffect.h>
#include <framework/stdext/point.h>
#include <framework/ui/uiwidget.h>

class UIParticles;
using UIParticlesPtr = stdext::shared_object_ptr<UIParticles>;

// A widget that shows particle effects inside its rect. The effects move every frame while the
// rest of the interface may come from a cached foreground pane, so they are drawn in the
// background pane, through a transparent hole the widget leaves in the foreground pane. The
// particle manager advances the effects; the widget only draws them.
class UIParticles : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override;

    // Adds a new effect of the named type; an unknown or broken one (logged by the manager)
    // adds nothing.
    void addEffect(const std::string& name);

    const std::vector<ParticleEffectPtr>& getEffects() const { return m_effects; }
    // The effects' origin as a fraction of the widget's width and height; negative is the centre.
    const PointF& getReferencePos() const { return m_referencePos; }

    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;

private:
    void drawEffects();

    std::vector<ParticleEffectPtr> m_effects;
    PointF m_referencePos{-1.0f, -1.0f};
};
