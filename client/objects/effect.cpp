/*
 * Plays one effect appearance on a tile and ends it by timer. onAppear starts the timer, fixes the
 * phase length from the id and schedules the removal; drawEffect then turns the elapsed time into
 * a phase and the tile offsets into patterns. The id has to be set before onAppear, since a later
 * setId changes neither the phase length nor the scheduled removal.
 */
#include <client/objects/effect.h>

#include <algorithm>

#include <client/map/map.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>

namespace {

// A pattern from a tile's distance to the centre, so that neighbouring tiles show different
// patterns; an appearance without patterns has only pattern 0.
int patternOf(int offset, int count)
{
    if(count <= 0)
        return 0;
    // The remainder keeps the sign of the offset: with 4 patterns, -1 gives -1, which becomes 3.
    const int pattern = offset % count;
    return pattern < 0 ? pattern + count : pattern;
}

uint32 phaseDurationOf(uint16 id)
{
    switch(id) {
    case 33: return 300;
    case 27: return 100;
    default: return 75;
    }
}

} // namespace

void Effect::drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                        LightView* lightView)
{
    if(m_id == 0)
        return;
    ThingType* type = rawGetThingType();
    const int xPattern = patternOf(offsetX, type->getNumPatternX());
    const int yPattern = patternOf(offsetY, type->getNumPatternY());
    type->draw(dest, scaleFactor, 0, xPattern, yPattern, 0, currentPhase(animate), lightView);
}

int Effect::currentPhase(bool animate)
{
    // The phase length is 0 until onAppear, so this test also prevents a division by zero below.
    if(!animate || m_phaseDuration == 0)
        return 0;
    // Drawing may go on a little past the lifetime: with 4 phases of 75 ms, 320 ms gives 4, which
    // is held at 3.
    const int lastPhase = std::max(0, rawGetThingType()->getAnimationPhases() - 1);
    const stdext::ticks_t phase = m_animationTimer.elapsedMillis() / m_phaseDuration;
    return static_cast<int>(std::clamp<stdext::ticks_t>(phase, 0, lastPhase));
}

void Effect::setId(uint32 id)
{
    if(id != 0 && id >= g_things.getThingTypes(ThingCategoryEffect).size())
        id = 0;
    m_id = static_cast<uint16>(id);
}

const ThingTypePtr& Effect::getThingType()
{
    return g_things.getThingType(m_id, ThingCategoryEffect);
}

ThingType* Effect::rawGetThingType()
{
    // The id was checked against the list when set; a list loaded again since may be shorter.
    const ThingTypeList& types = g_things.getThingTypes(ThingCategoryEffect);
    return m_id < types.size() ? types[m_id].get() : g_things.getNullThingType().get();
}

void Effect::onAppear()
{
    m_animationTimer.restart();
    m_phaseDuration = phaseDurationOf(m_id);
    const int32_t lifetime = static_cast<int32_t>(m_phaseDuration) * rawGetThingType()->getAnimationPhases();
    g_dispatcher.scheduleEvent([self = static_self_cast<Effect>()] { g_map.removeThing(self); }, lifetime);
}
