#pragma once

#include <client/map/direction.h>
#include <client/objects/effect.h>
#include <framework/core/timer.h>

class Missile;
using MissilePtr = stdext::shared_object_ptr<Missile>;

/// A projectile flying from one map position to another. The map keeps it in its floor's list
/// until the flight is over; then it takes itself off and may leave an impact effect behind.
class Missile : public Thing
{
public:
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) override;

    /// Ids past the missile appearances become 0, which draws nothing.
    void setId(uint32 id) override;
    uint32 getId() override { return m_id; }

    /// Starts the flight from the one position to the other (150 ms per tile of distance).
    void setPath(const Position& fromPosition, const Position& toPosition);
    /// Only the protocol's one pairing is accepted: effect 27 at the destination of missile 15
    /// while it is in flight on the map, and only once.
    bool attachImpactEffect(const EffectPtr& effect, const Position& position);

    bool isMissile() override { return true; }
    void onAppear() override;
    const ThingTypePtr& getThingType() override;
    ThingType* rawGetThingType() override;

private:
    // Schedules the next step of the flight, which lands at the g_clock time `arrival`.
    void followFlight(stdext::ticks_t arrival);
    void onArrival();
    // In the map's missile list of its floor.
    bool isOnFloorList();

    EffectPtr m_impactEffect;
    Position m_destination;
    // The latest path's landing time.
    stdext::ticks_t m_arrival = 0;
    // Placed on the map since the path was set; the flight is followed while it is.
    bool m_placed = false;
    int m_pendingSteps = 0;
    Timer m_animationTimer;
    Point m_delta;
    float m_duration = 0;
    uint16 m_id = 0;
    // Set by the path; a missile that never had one draws the middle pattern.
    Qzc::Direction m_direction = Qzc::InvalidDirection;
};
