// The effects laid over a creature: squares, the outfit colour fade, the jump and free motion.
#include <client/objects/creature.h>

#include <algorithm>
#include <cmath>

#include <framework/core/eventdispatcher.h>

void Creature::addTimedSquare(uint8 color)
{
    m_showTimedSquare = true;
    m_timedSquareColor = lightCubeColor(color);
    // The first hide to run hides the square, so a call made while a hide is pending needs
    // none of its own: a flood of squares keeps one event, not one per call. A flag, not the
    // event, marks it: the event holds the creature.
    if(m_timedSquareHidePending)
        return;
    m_timedSquareHidePending = true;
    CreaturePtr creature = self();
    g_dispatcher.scheduleEvent(
        [creature] {
            creature->m_timedSquareHidePending = false;
            creature->hideTimedSquare();
        },
        1000);
}

void Creature::showStaticSquare(const Color& color)
{
    m_showStaticSquare = true;
    m_staticSquareColor = color;
}

void Creature::setOutfitColor(const Color& color, int duration)
{
    if(m_outfitColorUpdateEvent) {
        m_outfitColorUpdateEvent->cancel();
        m_outfitColorUpdateEvent = nullptr;
    }
    if(duration <= 0) {
        m_outfitColor = color;
        return;
    }
    const float d = static_cast<float>(duration);
    const Color step((color.rF() - m_outfitColor.rF()) / d, (color.gF() - m_outfitColor.gF()) / d,
                     (color.bF() - m_outfitColor.bF()) / d, (color.aF() - m_outfitColor.aF()) / d);
    m_outfitColorTimer.restart();
    updateOutfitColor(m_outfitColor, color, step, duration);
}

void Creature::updateOutfitColor(const Color& start, const Color& target, const Color& step, int duration)
{
    const stdext::ticks_t elapsed = m_outfitColorTimer.elapsedMillis();
    if(elapsed >= duration) {
        m_outfitColor = target;
        m_outfitColorUpdateEvent = nullptr;
        return;
    }
    const float e = static_cast<float>(elapsed);
    m_outfitColor = Color(start.rF() + step.rF() * e, start.gF() + step.gF() * e, start.bF() + step.bF() * e,
                          start.aF() + step.aF() * e);
    CreaturePtr creature = self();
    m_outfitColorUpdateEvent = g_dispatcher.scheduleEvent(
        [creature, start, target, step, duration] { creature->updateOutfitColor(start, target, step, duration); }, 100);
}

void Creature::jump(float height, float duration)
{
    // A flat or instant jump has no parabola (its coefficients would be 0/0).
    if(!std::isfinite(height) || !std::isfinite(duration) || height == 0 || duration <= 0)
        return;
    if(m_jumpOffset != PointF(0, 0))
        return;
    m_jumpTimer.restart();
    m_jumpHeight = height;
    m_jumpDuration = duration;
    updateJump();
}

void Creature::updateJump()
{
    const stdext::ticks_t now = m_jumpTimer.elapsedMillis();
    const double t = static_cast<double>(now);
    const double duration = m_jumpDuration;
    const double a = -4.0 * m_jumpHeight / (duration * duration);
    const double b = 4.0 * m_jumpHeight / duration;
    const double height = a * t * t + b * t;
    if(!(m_jumpDuration > static_cast<float>(now))) {
        m_jumpOffset = PointF(0, 0);
        return;
    }
    m_jumpOffset = PointF(static_cast<float>(height), static_cast<float>(height));

    // The next update comes when the rounded height changes by one pixel: the time where the
    // parabola reaches the next whole height, on its rising or falling side.
    const int half = static_cast<int>(duration * 0.5);
    int side = now < half ? 1 : (now > half ? -1 : 0);
    const auto timeOfHeight = [&](double target) {
        // Kept as a real number: in pixels and milliseconds it is far below 1.
        const double discriminant = 4 * a * target + b * b;
        return std::llround((side * std::sqrt(std::max(0.0, discriminant)) - b) / (2 * a));
    };
    long long next = timeOfHeight(std::round(height) + side);
    if(next == now) {
        if(half < next)
            side = -1;
        else if(half > next)
            side = 1;
        next = timeOfHeight(std::round(height) + 2 * side);
    }
    // At the top the next height may fall on this very millisecond; wait at least one so the
    // update does not run again within the same time.
    const int delay = static_cast<int>(std::max<long long>(next - now, 1));
    CreaturePtr creature = self();
    g_dispatcher.scheduleEvent([creature] { creature->updateJump(); }, delay);
}

void Creature::setFreeMotion(const PointF& offset, bool animate, int direction)
{
    const auto inTile = [](float v) { return std::isfinite(v) && v >= -16.0f && v < 16.0f; };
    if(!inTile(offset.x) || !inTile(offset.y))
        return;
    if(!m_freeMotion) {
        terminateWalk();
        if(m_walkFinishAnimEvent) {
            m_walkFinishAnimEvent->cancel();
            m_walkFinishAnimEvent = nullptr;
        }
        m_freeMotion = true;
        m_appearAsWalk = false;
        m_footTimer.restart();
    }
    m_freeMotionOffset = offset;
    m_freeMotionAnimates = animate;
    if(direction >= Qzc::North && direction <= Qzc::NorthWest)
        m_direction = static_cast<Qzc::Direction>(direction);
    if(animate)
        updateWalkAnimation(0);
    else
        m_walkAnimationPhase = 0;
}

void Creature::clearFreeMotion()
{
    if(!m_freeMotion)
        return;
    m_freeMotion = false;
    m_freeMotionAnimates = false;
    m_freeMotionOffset = PointF(0, 0);
    terminateWalk();
}

void Creature::endFreeMotion()
{
    m_appearAsWalk = false;
    m_freeMotion = false;
    m_freeMotionAnimates = false;
    m_freeMotionOffset = PointF(0, 0);
    terminateWalk();
}

Point Creature::getDrawOffset()
{
    const auto elevationOf = [](const TilePtr& tile) {
        const int elevation = tile ? tile->getDrawElevation() : 0;
        return Point(elevation, elevation);
    };
    if(m_freeMotion) {
        const Point offset(static_cast<int>(std::lround(m_freeMotionOffset.x)),
                           static_cast<int>(std::lround(m_freeMotionOffset.y)));
        return offset - elevationOf(getTile());
    }
    if(m_walking)
        return m_walkOffset - elevationOf(m_walkingTile);
    return Point(0, 0) - elevationOf(getTile());
}
