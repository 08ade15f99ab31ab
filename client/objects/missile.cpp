#include <client/objects/missile.h>

#include <algorithm>
#include <cmath>

#include <client/map/map.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>

namespace {

constexpr uint16 kImpactMissileId = 15;
constexpr uint16 kImpactEffectId = 27;
constexpr int kPixelsPerTile = 32;
constexpr float kMillisPerTile = 150.0f;
constexpr int kFloors = 16;
// A longer flight is followed in steps of this length: a missile that left the map meanwhile
// (dropped for a newer one, or cleaned away) is let go within a step, not when a flight that
// may last hours would end.
constexpr stdext::ticks_t kMaxFlightStepMillis = 1000;

// The picture of each direction: its x and y pattern in a 3 x 3 grid around the middle.
Point patternOf(Qzc::Direction direction)
{
    switch(direction) {
    case Qzc::North: return {1, 0};
    case Qzc::East: return {2, 1};
    case Qzc::South: return {1, 2};
    case Qzc::West: return {0, 1};
    case Qzc::NorthEast: return {2, 0};
    case Qzc::SouthEast: return {2, 2};
    case Qzc::SouthWest: return {0, 2};
    case Qzc::NorthWest: return {0, 0};
    default: return {1, 1};
    }
}

} // namespace

void Missile::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    if(m_id == 0 || !animate)
        return;
    const Point pattern = patternOf(m_direction);
    Point offset;
    if(m_duration != 0) {
        const float fraction = static_cast<float>(m_animationTimer.elapsedMillis()) / m_duration;
        offset.x = static_cast<int>(static_cast<int>(m_delta.x * fraction) * scaleFactor);
        offset.y = static_cast<int>(static_cast<int>(m_delta.y * fraction) * scaleFactor);
    }
    rawGetThingType()->draw(dest + offset, scaleFactor, 0, pattern.x, pattern.y, 0, 0, lightView);
}

void Missile::setId(uint32 id)
{
    if(id != 0 && id >= g_things.getThingTypes(ThingCategoryMissile).size())
        id = 0;
    m_id = static_cast<uint16>(id);
}

void Missile::setPath(const Position& fromPosition, const Position& toPosition)
{
    m_impactEffect = nullptr;
    m_destination = toPosition;
    m_direction = getDirectionFromPos(fromPosition, toPosition);
    setPosition(fromPosition);

    // In 64 bits: script positions may be any values, whose differences overflow 32 bits.
    const int64 dx = static_cast<int64>(toPosition.x) - fromPosition.x;
    const int64 dy = static_cast<int64>(toPosition.y) - fromPosition.y;
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    m_duration = kMillisPerTile * std::sqrt(fdx * fdx + fdy * fdy);
    m_delta = Point(static_cast<int>(dx * kPixelsPerTile), static_cast<int>(dy * kPixelsPerTile));
    m_animationTimer.restart();
    m_arrival = g_clock.millis() + static_cast<stdext::ticks_t>(m_duration);
    m_placed = false;
    followFlight(m_arrival);
}

// A missile placed again after its flight was let go (a script's) is followed again.
void Missile::onAppear()
{
    m_placed = true;
    if(m_pendingSteps == 0 && m_arrival > g_clock.millis())
        followFlight(m_arrival);
}

// Until it is placed, the flight is followed as long as it lasts; once placed and then gone from
// its floor's list (dropped or cleaned away), it is let go at the next step.
void Missile::followFlight(stdext::ticks_t arrival)
{
    const stdext::ticks_t left = std::max<stdext::ticks_t>(0, arrival - g_clock.millis());
    const bool arrives = left <= kMaxFlightStepMillis;
    ++m_pendingSteps;
    g_dispatcher.scheduleEvent(
        [self = static_self_cast<Missile>(), arrival, arrives] {
            --self->m_pendingSteps;
            if(arrives)
                self->onArrival();
            else if(self->isOnFloorList() || !self->m_placed)
                self->followFlight(arrival);
            else
                self->m_impactEffect = nullptr;
        },
        static_cast<int32_t>(arrives ? left : kMaxFlightStepMillis));
}

void Missile::onArrival()
{
    if(g_map.removeThing(static_self_cast<Thing>()) && m_impactEffect)
        g_map.addThing(m_impactEffect, m_destination, -1);
    m_impactEffect = nullptr;
}

bool Missile::attachImpactEffect(const EffectPtr& effect, const Position& position)
{
    if(m_id != kImpactMissileId || !effect || effect->getId() != kImpactEffectId)
        return false;
    if(position != m_destination || m_impactEffect || !isOnFloorList())
        return false;
    m_impactEffect = effect;
    return true;
}

bool Missile::isOnFloorList()
{
    const int floor = m_position.z;
    if(floor < 0 || floor >= kFloors)
        return false;
    const auto& missiles = g_map.getFloorMissiles(floor);
    return std::find(missiles.begin(), missiles.end(), static_self_cast<Thing>()) != missiles.end();
}

const ThingTypePtr& Missile::getThingType()
{
    return g_things.getThingType(m_id, ThingCategoryMissile);
}

ThingType* Missile::rawGetThingType()
{
    // The id was checked against the list when set; a list loaded again since may be shorter.
    const ThingTypeList& types = g_things.getThingTypes(ThingCategoryMissile);
    return m_id < types.size() ? types[m_id].get() : g_things.getNullThingType().get();
}
