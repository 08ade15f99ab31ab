/*
 * Draws a creature's outfit in a widget and lets code or a style change it. The outfit lives in
 * the creature, so changes go through setOutfit, which makes a creature when there is none. The
 * style handler reads the outfit with currentOutfit, changes one value and writes the whole back.
 */
#include <client/map/uicreature.h>

#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>

namespace {

constexpr int kDefaultLookType = 128;

} // namespace

void UICreature::drawSelf(Fw::DrawPane drawPane)
{
    if(!(drawPane & Fw::ForegroundPane))
        return;
    UIWidget::drawSelf(drawPane);
    if(m_creature) {
        g_painter->setColor(getImageColor());
        m_creature->drawOutfit(getPaddingRect(), !m_fixedCreatureSize);
    }
}

void UICreature::setOutfit(const Outfit& outfit)
{
    if(!m_creature)
        m_creature = CreaturePtr(new Creature);
    // The creature is changed in place, so one handed in through setCreature is turned and dressed
    // anew for its other holders too.
    m_creature->setDirection(Qzc::South);
    m_creature->setOutfit(outfit);
}

Outfit UICreature::currentOutfit() const
{
    if(m_creature)
        return m_creature->getOutfit();
    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setId(kDefaultLookType);
    outfit.setAuxId(0);
    outfit.resetClothes();
    return outfit;
}

void UICreature::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    // Each outfit key changes one value of the outfit as it stands, in the style's order.
    for(const QZMLNodePtr& node : styleNode->children()) {
        const std::string& tag = node->tag();
        if(tag == "fixed-creature-size") {
            setFixedCreatureSize(node->value<bool>());
            continue;
        }
        void (Outfit::*setter)(int) = nullptr;
        if(tag == "outfit-id")
            setter = &Outfit::setId;
        else if(tag == "outfit-head")
            setter = &Outfit::setHead;
        else if(tag == "outfit-body")
            setter = &Outfit::setBody;
        else if(tag == "outfit-legs")
            setter = &Outfit::setLegs;
        else if(tag == "outfit-feet")
            setter = &Outfit::setFeet;
        if(!setter)
            continue;
        // Reading the outfit again for each key keeps the earlier ones: on an empty widget
        // outfit-head 5 gives outfit 128 with head 5, and outfit-body 7 after it changes only the
        // body.
        Outfit outfit = currentOutfit();
        (outfit.*setter)(node->value<int>());
        setOutfit(outfit);
    }
}
