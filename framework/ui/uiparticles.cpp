/*
 * Draws particle effects within a widget's area. Style entries or addEffect fill the effect list,
 * and drawing the background pane renders it around a reference point. The foreground pane only
 * gets a transparent hole, so the two panes must be composed for the particles to show.
 */
#include <framework/ui/uiparticles.h>

#include <framework/graphics/painter.h>
#include <framework/graphics/particlemanager.h>
#include <framework/qzml/qzmlnode.h>

void UIParticles::addEffect(const std::string& name)
{
    // A null effect is not stored, so drawEffects can render each entry unchecked.
    if(ParticleEffectPtr effect = g_particles.createEffect(name))
        m_effects.push_back(effect);
}

void UIParticles::drawSelf(Fw::DrawPane drawPane)
{
    if(drawPane == Fw::ForegroundPane) {
        // Replaces what the foreground pane holds here by full transparency, so that the
        // particles of the background pane show through.
        const Painter::CompositionMode mode = g_painter->getCompositionMode();
        g_painter->setCompositionMode(Painter::CompositionReplace);
        g_painter->setColor(Color::alpha);
        g_painter->drawFilledRect(getRect());
        g_painter->setCompositionMode(mode);
    }
    if(!(drawPane & Fw::BackgroundPane))
        return;

    // The widget's own look goes under the particles, in the background pane.
    UIWidget::drawSelf(Fw::ForegroundPane);
    drawEffects();
}

void UIParticles::drawEffects()
{
    g_painter->saveAndResetState();
    g_painter->setColor(Color::white);
    g_painter->setClipRect(getPaddingRect());

    const Rect rect = getRect();
    // Both coordinates negative means the centre. Otherwise they are fractions of the size: left
    // 100, width 200 and x 0.25 give 150.
    if(m_referencePos.x < 0 && m_referencePos.y < 0)
        g_painter->translate(static_cast<float>((rect.left() + rect.right()) / 2),
                             static_cast<float>((rect.top() + rect.bottom()) / 2));
    else
        g_painter->translate(rect.width() * m_referencePos.x + rect.left(),
                             rect.height() * m_referencePos.y + rect.top());

    for(const ParticleEffectPtr& effect : m_effects)
        effect->render();
    g_painter->restoreSavedState();
}

void UIParticles::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    // The base call may have destroyed the widget, which must then take no effects.
    if(isDestroyed())
        return;

    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "effect")
            addEffect(node->value<std::string>());
        else if(node->tag() == "reference-pos")
            m_referencePos = node->value<PointF>();
    }
}
