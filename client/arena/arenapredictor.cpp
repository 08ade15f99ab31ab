// Local prediction: inputs, ticks and the drawn pose. The reconciliation with snapshots is in
// arenapredictorreconcile.cpp.
#include <client/arena/arenapredictor.h>

#include <algorithm>
#include <cmath>

namespace {

// Moves the local actor in ticks of one millisecond from the recorded inputs and adds the
// shrinking offset that hides corrections. advanceTo() applies due inputs, steps the motion to the
// render time, interpolates within the tick and then decays the offset. oneStep() is the tick
// shared by live motion, look-ahead and replay, so a rule changed there changes all three. The
// input queue has to stay sorted by sequence and time. Without a seeded predictor, an active
// unfrozen fight and a grid with cells, the default pose comes back.
constexpr double kPickupHalfSize = 12.0;
constexpr double kMapUnitsPerWorldUnit = 1.0 / 256.0;

/// Slab test of the segment p0 -> p1 against the square of half-size 12 around (cx, cy).
bool crossesPickup(double x0, double y0, double x1, double y1, double cx, double cy)
{
    double lo = 0.0;
    double hi = 1.0;
    const double starts[2] = {x0, y0};
    const double deltas[2] = {x1 - x0, y1 - y0};
    const double centres[2] = {cx, cy};
    // Each axis narrows the part of the segment, as fractions 0 to 1, that lies within the square.
    // Going from x 0 to 20 with the centre at 30, the slab starts at 18, so lo is 0.9 and hi stays
    // 1: a hit if the other axis overlaps too. An axis without movement cannot be divided by and
    // is tested by position.
    for(int axis = 0; axis < 2; ++axis) {
        const double min = centres[axis] - kPickupHalfSize;
        const double max = centres[axis] + kPickupHalfSize;
        if(std::fabs(deltas[axis]) < 1e-12) {
            if(starts[axis] < min || starts[axis] > max)
                return false;
            continue;
        }
        double s1 = (min - starts[axis]) / deltas[axis];
        double s2 = (max - starts[axis]) / deltas[axis];
        if(s1 > s2)
            std::swap(s1, s2);
        lo = std::max(lo, s1);
        hi = std::min(hi, s2);
    }
    return lo <= hi + 1e-10;
}

} // namespace

uint64_t ArenaPredictor::walkStepLengthFor(int32_t baseSpeed)
{
    if(baseSpeed <= 0)
        return 0;
    // 64-bit: 256000 * 10624 does not fit 32 bits.
    const uint64_t b = static_cast<uint64_t>(baseSpeed);
    // Below 256 the shift by 8 would give a zero divisor, and from 256 to 511 it gives 1, so both
    // formulas agree there. Above that, b >> 9 is half the divisor and rounds to nearest: 256000
    // gives (500 + 10624) / 1000 = 11, thus 2816000.
    if(b <= 511)
        return b * 10624;
    return b * (((b >> 9) + 10624) / (b >> 8));
}

void ArenaPredictor::reset()
{
    // The grid is saved first because the assignment wipes every member.
    const ArenaWallGrid grid = m_grid;
    *this = ArenaPredictor();
    m_grid = grid;
}

void ArenaPredictor::recordInput(uint64_t sequence, uint64_t timeMs, bool isMove, uint8_t directions)
{
    // applyDueInputs() searches this queue by sequence and stops at the first future time, so a
    // record that would break either order is refused.
    if(!m_inputs.empty() && (m_inputs.back().sequence >= sequence || m_inputs.back().timeMs > timeMs))
        return;
    ArenaInputRecord record{sequence, timeMs, static_cast<uint8_t>(directions & 15), isMove, false};
    if(isMove) {
        // The first move counts as changed, and so does one that differs from the move before it.
        // Repeats stay unmarked, so they neither drop the offset nor count as a direction change
        // in the reconciliation.
        record.changed = !m_hasLastMove || record.directions != m_lastMoveDirections;
        m_lastMoveDirections = record.directions;
        m_hasLastMove = true;
    }
    m_inputs.push_back(record);
    while(m_inputs.size() > kInputLimit)
        m_inputs.pop_front();
}

void ArenaPredictor::applyDirections(ArenaMotion& motion, uint8_t directions) const
{
    if(motion.halted) {
        motion.directions = 0;
        motion.moving = false;
        motion.clearRemainders();
        return;
    }
    if(directions != motion.directions)
        motion.clearRemainders();
    motion.directions = directions;
    // A repeated direction restarts the 1000-tick limit but keeps the remainders, so the resends
    // do not disturb the movement.
    motion.segmentStartTick = motion.tick;
    motion.moving = directions != 0;
    if(directions == 0)
        motion.clearRemainders();
}

void ArenaPredictor::dropOffsetOnCounterInput(const ArenaMotion& motion, uint8_t directions)
{
    const double e = std::hypot(m_errorX, m_errorY);
    if(!m_smoothingFollowsInput || e == 0.0)
        return;
    // The unit vector points from the drawn position back to the motion, so a positive projection
    // means the input itself helps to close the offset.
    const double ux = -m_errorX / e;
    const double uy = -m_errorY / e;
    const double p = ArenaMotion::projectedSpeed(m_grid, ux, uy, motion, directions, motion.speed);
    const double current = ArenaMotion::projectedSpeed(m_grid, ux, uy, motion, motion.directions, motion.speed);
    // A confirmed offset is dropped as soon as the new input stops closing it. An unconfirmed one
    // needs a clear move away, or a turn from clearly closing to not closing. Offsets up to 3% of
    // the speed, 300 at speed 10000, are left to decay.
    const bool counter = m_confirmed ? p < 0.25 : (p < -0.75 || (current > 0.75 && p < 0.25));
    if(e > motion.speed * 60.0 / 2000.0 && counter)
        clearError();
}

void ArenaPredictor::applyDueInputs(ArenaMotion& motion)
{
    // Sequences rise and times never fall along the queue, so the due records are the run that
    // starts after the last applied sequence and ends before the first record still ahead.
    auto it = std::upper_bound(m_inputs.begin(), m_inputs.end(), m_lastAppliedSequence,
                               [](uint64_t seq, const ArenaInputRecord& r) { return seq < r.sequence; });
    for(; it != m_inputs.end() && it->timeMs <= motion.tick; ++it) {
        if(!it->isMove)
            continue;
        if(it->changed) {
            if(m_stallTicks != 0 || (m_lastSnapshotLocalMs != 0 && motion.tick > m_lastSnapshotLocalMs + kStallTicks))
                m_stalled = true;
            // Has to run before applyDirections(), because it compares the new input with the
            // directions still in force.
            dropOffsetOnCounterInput(motion, it->directions);
        }
        applyDirections(motion, it->directions);
        m_lastAppliedSequence = it->sequence;
    }
}

void ArenaPredictor::collectPickups(ArenaMotion& motion, Boost& boost, double oldX, double oldY)
{
    if(boost.pickupMask == 0 || !m_fightActive || m_baseSpeed <= 0)
        return;
    // The whole path of the tick is tested, so a fast actor cannot jump over a pick-up. The bound
    // of 32 keeps the shift within the mask.
    for(size_t i = 0; i < m_pickups.size() && i < 32; ++i) {
        if(!(boost.pickupMask & (1u << i)))
            continue;
        if(!crossesPickup(oldX * kMapUnitsPerWorldUnit, oldY * kMapUnitsPerWorldUnit, motion.x * kMapUnitsPerWorldUnit,
                          motion.y * kMapUnitsPerWorldUnit, m_pickups[i].first, m_pickups[i].second))
            continue;
        boost.pickupMask &= ~(1u << i);
        boost.untilTick = motion.tick + kBoostTicks;
        const int32_t boosted = static_cast<int32_t>((int64_t(m_baseSpeed) * 3) >> 1);
        if(boosted != motion.speed) {
            motion.speed = boosted;
            motion.clearRemainders();
            if(motion.halted) {
                motion.directions = 0;
                motion.moving = false;
            }
        }
    }
}

void ArenaPredictor::oneStep(ArenaMotion& motion, Boost& boost, uint64_t walkStepLength)
{
    // The boost ends before the tick is taken, so with untilTick 500 the step from 499 to 500
    // already runs at base speed.
    if(boost.untilTick != 0 && motion.tick + 1 >= boost.untilTick) {
        boost.untilTick = 0;
        if(m_baseSpeed != motion.speed) {
            motion.speed = m_baseSpeed;
            motion.clearRemainders();
            motion.halted |= m_baseSpeed <= 0;
            if(motion.halted) {
                motion.directions = 0;
                motion.moving = false;
            }
        }
    }
    motion.tick += 1;
    const int32_t oldX = motion.x;
    const int32_t oldY = motion.y;
    if(!motion.moving || motion.halted) {
        motion.directions = 0;
        motion.moving = false;
        motion.clearRemainders();
    } else {
        const uint64_t age = motion.tick - motion.segmentStartTick;
        // A move lasts 1000 ticks from its segment start: the step at age 1000 is still integrated
        // and then ends the movement.
        if(age > 1000) {
            motion.moving = false;
        } else {
            ArenaMotion::integrate(motion, motion.directions, motion.speed, 1, m_grid);
            if(age == 1000)
                motion.moving = false;
        }
    }
    const int64_t dx = int64_t(motion.x) - oldX;
    const int64_t dy = int64_t(motion.y) - oldY;
    // Length 0 leaves facing and walk state untouched, which the look-ahead and the replays rely
    // on.
    if(walkStepLength != 0) {
        if(dx != 0 || dy != 0) {
            // Facing follows the distance really covered, not the keys, and sideways wins on a
            // diagonal.
            motion.facing = dx != 0 ? (dx > 0 ? 1 : 3) : (dy > 0 ? 2 : 0);
            motion.walkDistance =
                (motion.walkContinues ? motion.walkDistance : 0) + uint64_t(std::max(motion.speed, 0));
            // Phases run from 1 to 8, and 0 means standing. With speed 256000 and step length
            // 2816000, ticks 1 to 11 show phase 1 and tick 12 shows phase 2.
            motion.walkPhase = static_cast<uint8_t>(((motion.walkDistance - 1) / walkStepLength) % 8 + 1);
            motion.walkContinues = motion.moving;
        } else {
            motion.walkPhase = 0;
            motion.walkContinues = false;
        }
    }
    collectPickups(motion, boost, oldX, oldY);
}

void ArenaPredictor::moveStep(ArenaMotion& motion, Boost& boost, uint64_t walkStepLength, int count)
{
    for(int i = 0; i < count; ++i)
        oneStep(motion, boost, walkStepLength);
}

bool ArenaPredictor::stallsAt(uint64_t tick) const
{
    return m_lastSnapshotLocalMs != 0 && tick > m_lastSnapshotLocalMs + kStallTicks;
}

void ArenaPredictor::advanceMotion(uint64_t target)
{
    while(m_motion.tick < target) {
        if(stallsAt(m_motion.tick + 1)) {
            // No snapshot for too long: time passes, the actor stands.
            m_stallTicks += target - m_motion.tick;
            m_motion.tick = target;
            m_motion.walkPhase = 0;
            m_motion.walkContinues = false;
            break;
        }
        moveStep(m_motion, m_boost, m_walkStepLength, 1);
        // Applied after the step, so an input stamped 700 acts from the tick to 701 on.
        applyDueInputs(m_motion);
    }
}

void ArenaPredictor::clearError()
{
    m_errorX = m_errorY = 0;
    m_smoothingFollowsInput = false;
    m_confirmed = false;
    m_maxLimit = 0;
}

ArenaPredictedPose ArenaPredictor::advanceTo(double renderMs)
{
    ArenaPredictedPose pose;
    if(!m_enabled || !m_fightActive || m_frozen || !m_grid.hasCells())
        return pose;
    const double clamped = std::max(renderMs, 0.0);
    const uint64_t target = clamped >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(clamped);

    // A gap of more than 10000 ticks is skipped instead of simulated; the actor stops where it is
    // and then takes up the due inputs.
    if(m_motion.tick < target && target - m_motion.tick > kJumpTicks) {
        m_motion.tick = m_motion.segmentStartTick = target;
        m_motion.clearRemainders();
        m_motion.halted |= m_motion.speed < 1;
        m_motion.directions = 0;
        m_motion.moving = false;
        applyDueInputs(m_motion);
    } else {
        applyDueInputs(m_motion);
        advanceMotion(target);
    }

    double nextX = m_motion.x;
    double nextY = m_motion.y;
    if(!stallsAt(m_motion.tick + 1)) {
        // The look-ahead runs on copies, so drawing between two ticks changes nothing: at 1000.25
        // the pose lies a quarter of the way from tick 1000 to 1001.
        ArenaMotion ahead = m_motion;
        Boost boost = m_boost;
        moveStep(ahead, boost, 0, 1);
        nextX = ahead.x;
        nextY = ahead.y;
    }
    const double frac = std::clamp(renderMs - double(m_motion.tick), 0.0, 1.0);
    const double baseX = m_motion.x + (nextX - m_motion.x) * frac;
    const double baseY = m_motion.y + (nextY - m_motion.y) * frac;

    const double m = std::hypot(m_errorX, m_errorY);
    if(m_advanced && renderMs > m_lastAdvanceMs && m != 0.0) {
        const double dt = renderMs - m_lastAdvanceMs;
        const double limit = m_smoothingFollowsInput ? std::max(m_motion.speed / 1000.0, 12.288) : 12.288;
        // With m 300, dt 16 and the plain limit, the floor is 32.8, the exponential part 70.2 and
        // the cap 196.6, so about 230 remains.
        const double decay = std::min(std::max(2.048 * dt, (1.0 - std::exp(-dt / 60.0)) * m), dt * limit);
        const double length = std::max(m - decay, 0.0);
        if(length < 0.5) {
            clearError();
        } else {
            m_errorX *= length / m;
            m_errorY *= length / m;
        }
    }
    m_lastAdvanceMs = renderMs;
    m_advanced = true;

    pose.x = baseX + m_errorX;
    pose.y = baseY + m_errorY;
    pose.facing = m_motion.facing;
    pose.walkPhase = m_motion.walkPhase;
    pose.walking = m_motion.walkContinues;
    guardWalk(pose, baseX, baseY);
    return pose;
}

void ArenaPredictor::guardWalk(ArenaPredictedPose& pose, double baseX, double baseY)
{
    if(m_guardHasPrevious && m_motion.walkContinues) {
        const double baseMove = std::hypot(baseX - m_guardBaseX, baseY - m_guardBaseY);
        const double resultMove = std::hypot(pose.x - m_guardResultX, pose.y - m_guardResultY);
        // The figure stands still when the offset eats the movement, as with a base move of 20 and
        // a drawn move of 4. Base moves up to 1 are too small to judge and keep the last verdict.
        if(baseMove > 1.0)
            m_guardActive = resultMove < 0.25 * baseMove;
    } else {
        m_guardActive = false;
    }
    if(m_guardActive) {
        pose.walking = false;
        pose.walkPhase = 0;
    }
    m_guardHasPrevious = true;
    m_guardBaseX = baseX;
    m_guardBaseY = baseY;
    m_guardResultX = pose.x;
    m_guardResultY = pose.y;
}

void ArenaPredictor::setMatchInputs(uint64_t serverBoostEnd, std::vector<std::pair<double, double>> pickups,
                                    uint32_t serverPickupMask)
{
    m_serverBoostEnd = serverBoostEnd;
    m_pickups = std::move(pickups);
    if(m_pickups.size() > ArenaNet::kMaxPickups)
        m_pickups.resize(ArenaNet::kMaxPickups);
    // Keeps just the bits that have a listed pick-up; three of them give the mask 7.
    m_serverPickupMask = serverPickupMask & ((1u << m_pickups.size()) - 1);
    if(m_enabled) {
        m_boost.pickupMask = m_serverPickupMask;
        m_boost.untilTick = boostTickFor(m_lastServerTimeMs, m_lastStartTick, m_motion.speed);
    }
}

void ArenaPredictor::setFightActive(bool active)
{
    m_fightActive = active;
    m_frozen = false;
    // Forces the next usable snapshot through seed(). Entering the fight leaves an earlier seed in
    // place, and the next reconciliation lifts its halt.
    if(!active)
        m_enabled = false;
}
