#pragma once

#include <client/objects/creature.h>
#include <framework/ui/uiwidget.h>

class UICreature;
using UICreaturePtr = stdext::shared_object_ptr<UICreature>;

// Shows a creature's outfit facing south (outfit windows, the character list).
class UICreature : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane drawPane) override;

    void setCreature(const CreaturePtr& creature) { m_creature = creature; }
    // Makes a plain creature first when the widget has none.
    void setOutfit(const Outfit& outfit);
    void setFixedCreatureSize(bool fixed) { m_fixedCreatureSize = fixed; }

    const CreaturePtr& getCreature() const { return m_creature; }
    bool isFixedCreatureSize() const { return m_fixedCreatureSize; }

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;

private:
    // The creature's outfit, or the default one of a creature widget without a creature.
    Outfit currentOutfit() const;

    CreaturePtr m_creature;
    bool m_fixedCreatureSize = false;
};
