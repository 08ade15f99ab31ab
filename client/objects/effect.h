#pragma once

#include <client/objects/thing.h>
#include <framework/core/timer.h>

class Effect;
using EffectPtr = stdext::shared_object_ptr<Effect>;

/// A short animation played on a tile. Its tile draws it (drawEffect); it takes itself off the
/// map once every phase has been shown.
class Effect : public Thing
{
public:
    // Virtual so that tests of the tile's drawing can see what it draws.
    virtual void drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                            LightView* lightView = nullptr);

    /// Ids past the effect appearances become 0, which draws nothing.
    void setId(uint32 id) override;
    uint32 getId() override { return m_id; }

    bool isEffect() override { return true; }
    const ThingTypePtr& getThingType() override;
    ThingType* rawGetThingType() override;

    void onAppear() override;

private:
    int currentPhase(bool animate);

    Timer m_animationTimer;
    uint32 m_phaseDuration = 0;
    uint16 m_id = 0;
};
