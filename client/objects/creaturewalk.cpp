// A creature's steps from tile to tile, and how appearing and disappearing on the map turn
// into a step, a teleport or the end of walking.
#include <client/objects/creature.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include <client/game/game.h>
#include <client/map/positionluacasts.h>
#include <client/objects/thingtypemanager.h>
#include <client/map/map.h>
#include <framework/core/eventdispatcher.h>

namespace {

bool isDiagonal(Qzc::Direction dir)
{
    // Relies on the four diagonals standing next to each other in the enum, from NorthEast to
    // NorthWest.
    return dir >= Qzc::NorthEast && dir <= Qzc::NorthWest;
}

// The divisor of the server's speed formula; 1 wherever the formula gives no usable number.
int formulaFactor(int speed, const double formula[3])
{
    if(speed <= -formula[1])
        return 1;
    const double argument = (speed >> 1) + formula[1];
    if(!(argument > 0))
        return 1;
    // Adding 0.5 before the floor rounds to the nearest whole number: with the formula 100, 0, 0 a
    // speed of 200 gives 100 * ln(100) = 460.5, so 461. The result is at least 1, because
    // getStepDuration divides by it.
    const double factor = std::floor(std::log(argument) * formula[0] + formula[2] + 0.5);
    // Checked before the cast, as converting a double outside the range of int is undefined.
    if(!std::isfinite(factor) || factor > INT_MAX || factor < INT_MIN)
        return 1;
    return std::max(static_cast<int>(factor), 1);
}

} // namespace

// Without a direction this is the tile the last step leads to, or the creature's own if there was
// no step. With one it is the neighbour, or again its own tile at the edge of the world. The
// result can be null, which getStepDuration checks.
TilePtr Creature::getStepTile(Qzc::Direction dir)
{
    Position position;
    if(dir == Qzc::InvalidDirection) {
        position = m_lastStepToPosition.isValid() ? m_lastStepToPosition : m_position;
    } else {
        position = m_position.stepped(dir);
        if(!position.isValid())
            position = m_position;
    }
    return g_map.getTile(position);
}

// Milliseconds for one step; 0 for a speed below 1, which the walk code treats as arriving at
// once. Example for the plain formula: ground speed 150 and speed 220 give 150000 / 220 = 681, and
// a beat of 50 from version 900 on brings it down to 650.
int Creature::getStepDuration(bool ignoreDiagonal, Qzc::Direction dir)
{
    int speed = m_speed;
    if(speed < 1)
        return 0;
    const bool newFormula = g_game.getFeature(Qzc::NewSpeedFormula);
    // formulaFactor halves the speed again, so its logarithm works on the undoubled value.
    if(newFormula)
        speed *= 2;

    int interval = 1000;
    if(isPlayer()) {
        interval = 100000;
    } else if(const TilePtr tile = getStepTile(dir)) {
        const int groundSpeed = tile->getGroundSpeed();
        // A ground speed of 0 counts as 150 and a negative one as 1; a missing tile also leaves
        // the 1000 set above.
        interval = groundSpeed == 0 ? 150000 : (groundSpeed < 0 ? 1000 : groundSpeed * 1000);
    }

    // A value of -1 means not set. One such value is enough to fall back to dividing by the speed.
    const bool completeFormula = m_speedFormula[0] != -1 && m_speedFormula[1] != -1 && m_speedFormula[2] != -1;
    if(newFormula && completeFormula)
        interval /= formulaFactor(speed, m_speedFormula);
    else
        interval /= speed;

    const int serverBeat = g_game.getServerBeat();
    float diagonalFactor = 3;
    if(g_game.getClientVersion() >= 900) {
        // A beat of 0 (or less) has nothing to round to.
        if(serverBeat > 0)
            interval -= interval % serverBeat;
    } else if(g_game.getClientVersion() <= 810) {
        diagonalFactor = 2;
    }
    // A step never takes less than one beat, before the diagonal factor is applied.
    interval = std::max(interval, serverBeat);

    // Looks at the last step taken, not at the parameter dir, which only chooses the tile.
    if(!ignoreDiagonal && isDiagonal(m_lastStepDirection))
        interval = static_cast<int>(static_cast<float>(interval) * diagonalFactor);
    return interval;
}

float Creature::getStepProgress()
{
    return static_cast<float>(static_cast<double>(m_walkTimer.elapsedMillis()) / getStepDuration());
}

float Creature::getStepTicksLeft()
{
    return static_cast<float>(getStepDuration() - m_walkTimer.elapsedMillis());
}

// Starts a step whose end is already the creature's position, replacing a step still under way.
// The first update runs at once, and nextWalkUpdate then keeps itself going until the step ends.
void Creature::walk(const Position& oldPos, const Position& newPos)
{
    if(m_freeMotion || oldPos == newPos)
        return;
    const Qzc::Direction direction = getDirectionFromPos(oldPos, newPos);
    m_lastStepFromPosition = oldPos;
    m_lastStepToPosition = newPos;
    m_lastStepDirection = direction;
    m_direction = direction;
    m_walking = true;
    m_walkTimer.restart();
    // updateWalk never lets this value fall, so one left from the previous step would start the
    // new step part of the way along.
    m_walkedPixels = 0;
    if(m_walkFinishAnimEvent) {
        m_walkFinishAnimEvent->cancel();
        m_walkFinishAnimEvent = nullptr;
    }
    // A turn saved during the previous step would otherwise be applied by terminateWalk at the end
    // of this one.
    m_walkTurnDirection = Qzc::InvalidDirection;
    nextWalkUpdate();
}

void Creature::stopWalk()
{
    // During free motion this does nothing; endFreeMotion and clearFreeMotion end that state.
    if(m_walking && !m_freeMotion)
        terminateWalk();
}

void Creature::onDeath()
{
    if(m_freeMotion)
        endFreeMotion();
    callLuaField("onDeath");
}

// Keeps at most one update pending by cancelling the old one first. updateWalk may end the step,
// so m_walking is checked again before another update is scheduled.
void Creature::nextWalkUpdate()
{
    if(m_walkUpdateEvent) {
        m_walkUpdateEvent->cancel();
        m_walkUpdateEvent = nullptr;
    }
    updateWalk();
    if(!m_walking)
        return;

    // The next update falls on the next whole pixel of the step.
    const float pixelTime = getStepDuration() / static_cast<float>(kTileSize);
    const stdext::ticks_t elapsed = m_walkTimer.elapsedMillis();
    int delay = 1;
    if(pixelTime > 0) {
        // Example with 32 pixels to a tile: a step of 650 ms takes 20.3 ms a pixel. At 50 ms two
        // pixels are done, the third is due at 61, and the delay is 11.
        const float nextPixel = std::floor(elapsed / pixelTime) + 1;
        const stdext::ticks_t due = static_cast<stdext::ticks_t>(std::ceil(pixelTime * nextPixel));
        delay = static_cast<int>(std::max<stdext::ticks_t>(due - elapsed, 1));
    }
    CreaturePtr creature = self();
    m_walkUpdateEvent = g_dispatcher.scheduleEvent(
        [creature] {
            // This event is already running, so the pointer is cleared before nextWalkUpdate would
            // try to cancel it.
            creature->m_walkUpdateEvent = nullptr;
            creature->nextWalkUpdate();
        },
        delay);
}

void Creature::updateWalk()
{
    const int stepDuration = getStepDuration();
    const stdext::ticks_t elapsed = m_walkTimer.elapsedMillis();
    const float pixelTime = stepDuration / static_cast<float>(kTileSize);
    // A step of no duration is walked at once.
    const int pixels =
        pixelTime > 0 ? static_cast<int>(std::min(elapsed / pixelTime, static_cast<float>(kTileSize))) : kTileSize;
    // If the creature slows down in mid-step, the elapsed time is worth fewer pixels. After 325 ms
    // of 650 it has walked 16 of 32; if the step now takes 1300 ms the count would drop to 8, and
    // keeping the larger one stops it from sliding back.
    m_walkedPixels = std::max(m_walkedPixels, pixels);

    updateWalkAnimation(pixels);
    updateWalkOffset(m_walkedPixels);
    updateWalkingTile();

    if(m_walking && stepDuration <= elapsed)
        terminateWalk();
}

// The position is already the new tile, so the offset points back to the old one and shrinks to
// zero: 8 of 32 pixels into a step north it is (0, 24). It is built from m_direction, so a turn
// during the step has to wait in m_walkTurnDirection.
void Creature::updateWalkOffset(int totalPixelsWalked)
{
    const int back = kTileSize - totalPixelsWalked;
    m_walkOffset = Point(0, 0);
    switch(m_direction) {
    case Qzc::North: m_walkOffset = Point(0, back); break;
    case Qzc::South: m_walkOffset = Point(0, -back); break;
    case Qzc::East: m_walkOffset = Point(-back, 0); break;
    case Qzc::West: m_walkOffset = Point(back, 0); break;
    case Qzc::NorthEast: m_walkOffset = Point(-back, back); break;
    case Qzc::SouthEast: m_walkOffset = Point(-back, -back); break;
    case Qzc::SouthWest: m_walkOffset = Point(back, -back); break;
    case Qzc::NorthWest: m_walkOffset = Point(back, back); break;
    default: break;
    }
}

void Creature::updateWalkAnimation(int totalPixelsWalked)
{
    if(m_outfit.getCategory() != ThingCategoryCreature)
        return;

    // Phase 0 is standing, so one phase less is left for the feet, numbered from 1.
    int footPhases = rawGetThingType()->getAnimationPhases() - 1;
    if(g_game.getClientVersion() == 760 && m_outfit.getId() == 254 && footPhases + 1 == 16)
        footPhases = 8;
    // The mount and its rider are drawn with the same phase, so the mount's count is the one used.
    if(m_outfit.getMount() != 0)
        footPhases = g_things.getThingType(m_outfit.getMount(), ThingCategoryCreature)->getAnimationPhases() - 1;

    // The diagonal factor is left out so that the feet keep their pace on a long diagonal step.
    const int stepTime = getStepDuration(true);
    const int footDelay = stepTime / 3;

    if(footPhases < 1) {
        m_walkAnimationPhase = 0;
    } else if(totalPixelsWalked < kTileSize) {
        if(m_footStepDrawn && m_footTimer.elapsedMillis() >= footDelay) {
            m_footStepDrawn = false;
            ++m_footStep;
            // With 2 foot phases, a foot step of 3 gives phase 2 and the next gives 1. The count
            // is kept between steps, so the feet go on where they stopped.
            m_walkAnimationPhase = m_footStep % footPhases + 1;
            m_footTimer.restart();
            return;
        }
        // Leaves the standing phase as soon as the step begins, without waiting for the foot
        // delay.
        if(m_walkAnimationPhase == 0) {
            m_walkAnimationPhase = m_footStep % footPhases + 1;
            return;
        }
    }

    if(totalPixelsWalked == kTileSize && !m_walkFinishAnimEvent) {
        CreaturePtr creature = self();
        m_walkFinishAnimEvent = g_dispatcher.scheduleEvent(
            [creature] {
                // A step begun since keeps its phase.
                if(!creature->m_walking || creature->m_walkTimer.elapsedMillis() >= creature->getStepDuration(true))
                    creature->m_walkAnimationPhase = 0;
                // Cleared even when the phase is kept; otherwise the check before scheduling would
                // block every later reset.
                creature->m_walkFinishAnimEvent = nullptr;
            },
            stepTime >= 603 ? 200 : footDelay);
    }
}

void Creature::updateWalkingTile()
{
    // The tile under the sprite's centre (offset by its displacement) among the nine around.
    const int px = m_walkOffset.x - getDisplacementX() + 63;
    const int py = m_walkOffset.y - getDisplacementY() + 63;
    TilePtr newWalkingTile;
    Position tilePosition;
    // The lower bound matters as well: division truncates towards zero, so -1 / 32 would pass for
    // the first tile.
    if(px >= 0 && px < 3 * kTileSize && py >= 0 && py < 3 * kTileSize) {
        tilePosition = m_position.translated(px / kTileSize - 1, py / kTileSize - 1);
        newWalkingTile = g_map.getOrCreateTile(tilePosition);
    }
    if(newWalkingTile == m_walkingTile)
        return;

    CreaturePtr creature = self();
    if(m_walkingTile)
        m_walkingTile->removeWalkingCreature(creature);
    if(newWalkingTile) {
        newWalkingTile->addWalkingCreature(creature);
        if(newWalkingTile->isEmpty())
            g_map.notifyTileUpdate(tilePosition);
    }
    // While the creature walks, getDrawOffset takes the elevation from this tile, so the height
    // changes as the sprite crosses over and not when the step starts.
    m_walkingTile = newWalkingTile;
}

// Puts everything about a step back to rest without calling a script. It can also run with no step
// under way, as setFreeMotion does before it takes over.
void Creature::terminateWalk()
{
    if(m_walkUpdateEvent) {
        m_walkUpdateEvent->cancel();
        m_walkUpdateEvent = nullptr;
    }
    if(m_walkTurnDirection != Qzc::InvalidDirection) {
        m_direction = m_walkTurnDirection;
        m_walkTurnDirection = Qzc::InvalidDirection;
    }
    if(m_walkingTile) {
        // The tile may hold the last reference but one; keep the creature alive meanwhile.
        CreaturePtr creature = self();
        m_walkingTile->removeWalkingCreature(creature);
        m_walkingTile = nullptr;
    }
    m_walking = false;
    m_walkOffset = Point(0, 0);
    m_walkAnimationPhase = 0;
    m_walkedPixels = 0;
}

void Creature::onPositionChange(const Position& newPos, const Position& oldPos)
{
    callLuaField("onPositionChange", newPos, oldPos);
}

void Creature::onDisappear()
{
    if(m_disappearEvent)
        m_disappearEvent->cancel();
    // Recorded before the creature is placed anew; onAppear compares it with the new position to
    // tell a step from a teleport.
    m_oldPosition = m_position;
    // A move is a disappearance followed by an appearance in the same dispatcher turn; the
    // appearance cancels this before it runs.
    CreaturePtr creature = self();
    m_disappearEvent = g_dispatcher.addEvent([creature] { creature->onDisappearHandled(); });
}

// Reached only if no appearance cancelled the event, so the creature has really left. Free motion
// ends first because stopWalk ignores a creature in it. The script is called while the old
// position can still be read; the local player keeps it afterwards too.
void Creature::onDisappearHandled()
{
    m_removed = true;
    if(m_freeMotion)
        endFreeMotion();
    stopWalk();
    callLuaField("onDisappear");
    if(!isLocalPlayer())
        setPosition(Position());
    m_oldPosition = Position();
    m_disappearEvent = nullptr;
}

// Sorts an appearance in this order: free motion, a return after removal, no change of place, a
// step to a neighbouring tile, and otherwise a teleport.
void Creature::onAppear()
{
    if(m_disappearEvent) {
        m_disappearEvent->cancel();
        m_disappearEvent = nullptr;
    }

    if(m_freeMotion) {
        const bool wasRemoved = m_removed;
        m_removed = false;
        m_appearAsWalk = false;
        // In free motion a mere change of tile is not reported to scripts; only a return after
        // removal is.
        if(wasRemoved)
            callLuaField("onAppear");
        return;
    }
    if(m_removed) {
        stopWalk();
        m_removed = false;
        callLuaField("onAppear");
        return;
    }
    if(m_oldPosition == m_position)
        return;

    // From (100, 100, 7) to (101, 101, 7) counts as adjacent, while any change of floor does not.
    const bool adjacent = m_oldPosition.z == m_position.z && std::abs(m_oldPosition.x - m_position.x) <= 1 &&
                          std::abs(m_oldPosition.y - m_position.y) <= 1;
    if(adjacent && m_appearAsWalk) {
        // The flag is used up by one step, so a later move to a neighbouring tile is a teleport
        // unless it is set again.
        m_appearAsWalk = false;
        walk(m_oldPosition, m_position);
        callLuaField("onWalk", m_oldPosition, m_position);
        return;
    }
    if(!continueWalkAcrossFloor())
        stopWalk();
    // Scripts see a teleport as leaving and arriving, although m_removed was never set in between.
    callLuaField("onDisappear");
    callLuaField("onAppear");
}
