// Following the authoritative state: re-seeding and the reconciliation of every snapshot.
#include <client/arena/arenapredictor.h>

#include <algorithm>
#include <cmath>

namespace {

// Corrects the prediction with each snapshot of the local player. step() either re-seeds, taking
// the snapshot as it stands, or reconciles: it estimates the offset between server and local
// clock, picks the local tick that matches the snapshot, replays the unacknowledged moves from
// there and turns the difference into the visual offset. Clock offsets are server time minus local
// time throughout. The sampling has to see the previous acknowledgement and server time, so
// reconcile() updates those fields after it.
constexpr size_t kOffsetSamples = 31;
constexpr size_t kRecentSamples = 5;

int64_t upperMedian(std::vector<int64_t> samples)
{
    std::sort(samples.begin(), samples.end());
    // Needs at least one sample. With an even count it takes the higher middle one, so four
    // samples give the third smallest.
    return samples[samples.size() / 2];
}

void putInRing(std::vector<int64_t>& ring, size_t& next, size_t capacity, int64_t value)
{
    if(ring.size() < capacity) {
        ring.push_back(value);
        return;
    }
    // next stays 0 while the ring fills, so the first value overwritten is the oldest.
    ring[next] = value;
    next = (next + 1) % capacity;
}

/// a - b for server and local times, saturated instead of wrapped.
int64_t difference(uint64_t a, uint64_t b)
{
    const uint64_t limit = uint64_t(INT64_MAX);
    if(a >= b)
        return a - b > limit ? INT64_MAX : int64_t(a - b);
    return b - a > limit ? INT64_MIN : -int64_t(b - a);
}

/// t - offset as a local tick clamped to 0..nowMs; a server time never wraps the tick around.
int64_t shifted(uint64_t t, int64_t offset)
{
    const long double v = (long double)t - (long double)offset;
    if(v <= 0)
        return 0;
    if(v >= (long double)INT64_MAX)
        return INT64_MAX;
    return int64_t(v);
}

} // namespace

uint64_t ArenaPredictor::boostTickFor(uint64_t serverTimeMs, uint64_t localTick, int32_t speed) const
{
    // Speed equal to the base speed means no boost is running, whatever the end time says.
    if(m_serverBoostEnd == 0 || speed == m_baseSpeed)
        return 0;
    // serverBoostEnd - (serverTimeMs - localTick), at least 1.
    const long double tick = (long double)m_serverBoostEnd - (long double)serverTimeMs + (long double)localTick;
    // An end already past becomes 1 and not 0, because 0 stands for no boost; the next step then
    // ends it. Normally, end 50000 at server time 48000 and local tick 7000 gives 9000.
    if(tick < 1)
        return 1;
    return tick >= (long double)UINT64_MAX ? UINT64_MAX : uint64_t(tick);
}

void ArenaPredictor::addClockSample(int64_t sample)
{
    putInRing(m_offsetSamples, m_offsetNext, kOffsetSamples, sample);
    putInRing(m_recentSamples, m_recentNext, kRecentSamples, sample);
    // Replaces a provisional median set by takeClockSamples() with one taken from the samples.
    m_offsetMedian = upperMedian(m_offsetSamples);
    m_offsetKnown = true;
}

void ArenaPredictor::step(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs)
{
    // Disabling here makes the next snapshot with alive equal to 1 go through seed() instead of
    // reconciling against an outdated motion.
    if(state.alive != 1 || !m_grid.hasCells()) {
        m_enabled = false;
        return;
    }
    if(!m_enabled || state.streamId != m_streamId || state.revision != m_revision || !m_fightActive || state.frozen)
        seed(state, serverTimeMs, nowMs);
    else
        reconcile(state, serverTimeMs, nowMs);
}

void ArenaPredictor::seed(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs)
{
    const int32_t speed = static_cast<int32_t>(std::min<uint32_t>(state.speed, INT32_MAX));
    m_frozen = m_fightActive && state.frozen;
    // The speed of an unfrozen player may include a boost, so it becomes the base only while no
    // base is known. A frozen player's positive speed replaces it.
    if(m_baseSpeed <= 0 || (state.frozen && speed > 0)) {
        m_baseSpeed = speed;
        m_walkStepLength = walkStepLengthFor(m_baseSpeed);
    }
    m_motion.x = static_cast<int32_t>(std::min<uint32_t>(state.x, INT32_MAX));
    m_motion.y = static_cast<int32_t>(std::min<uint32_t>(state.y, INT32_MAX));
    m_motion.speed = speed;
    m_motion.clearRemainders();
    // The local tick does not go backwards, even when the motion has already run past nowMs.
    m_motion.tick = m_motion.segmentStartTick = std::max(m_motion.tick, nowMs);
    m_motion.directions = 0;
    m_motion.moving = false;
    m_motion.halted = !m_fightActive || state.frozen || speed <= 0;
    m_boost.untilTick = boostTickFor(serverTimeMs, m_motion.tick, speed);
    m_boost.pickupMask = m_serverPickupMask;
    // Old inputs belong to the state being replaced. The clock samples are kept, since a new seed
    // does not change how the two clocks relate.
    m_inputs.clear();
    m_errorX = m_errorY = 0;
    m_advanced = m_smoothingFollowsInput = m_confirmed = m_stalled = false;
    m_usedValid = m_usedProvisional = m_pendingChange = false;
    m_maxLimit = 0;
    m_stallTicks = 0;
    m_guardHasPrevious = m_guardActive = false;
    m_streamId = state.streamId;
    m_revision = state.revision;
    m_ackedInput = state.lastInput;
    m_lastServerTimeMs = serverTimeMs;
    m_lastSnapshotLocalMs = nowMs;
    m_lastStartTick = m_motion.tick;
    m_enabled = true;
}

bool ArenaPredictor::explainedByLate(uint64_t timeMs) const
{
    // True when the input, moved to server time, lies no later than the last delayed snapshot, so
    // that its late acknowledgement says little about the clocks. With offset 500 and a late
    // snapshot at 10000, an input at 9400 counts (9900) and one at 9600 does not (10100).
    return m_late && m_offsetKnown && (long double)timeMs + m_offsetMedian <= (long double)m_lateServerTimeMs;
}

void ArenaPredictor::takeClockSamples(const ArenaNet::SnapshotPlayer& state, Marks& marks)
{
    if(state.lastInput <= m_ackedInput)
        return;
    for(const ArenaInputRecord& r : m_inputs)
        if(r.sequence == state.lastInput && marks.close && !explainedByLate(r.timeMs))
            addClockSample(difference(marks.mid, r.timeMs));

    const ArenaInputRecord* change = nullptr;
    // Runs to the end on purpose, leaving the newest of the newly acknowledged direction changes.
    for(const ArenaInputRecord& r : m_inputs)
        if(r.isMove && r.changed && r.sequence > m_ackedInput && r.sequence <= state.lastInput)
            change = &r;
    if(!change)
        return;
    marks.newChange = true;
    m_pendingChange = true;
    m_pendingChangeTimeMs = change->timeMs;
    const int64_t changeSample = difference(marks.mid, change->timeMs);
    if(explainedByLate(change->timeMs)) {
        m_usedOffset = m_offsetMedian;
    } else {
        // Faster actors get less tolerance, since the same clock error shifts them further: speed
        // 30720 allows 50 ms, and the range is 20 to 100.
        const int64_t tolerance = marks.maxSpeed > 0 ? std::clamp<int64_t>(1536000 / marks.maxSpeed, 20, 100) : 100;
        bool closeChange = marks.close;
        if(m_offsetKnown) {
            // The larger median lets a risen offset count after a few recent samples. The test is
            // one-sided: a sample below the reference passes, one too far above it falls back to
            // the median.
            const int64_t reference =
                m_recentSamples.empty() ? m_offsetMedian : std::max(upperMedian(m_recentSamples), m_offsetMedian);
            closeChange = marks.close && (long double)changeSample - reference <= tolerance;
        }
        if(closeChange) {
            m_usedOffset = changeSample;
        } else if(m_offsetKnown) {
            m_usedOffset = m_offsetMedian;
        } else {
            // With no offset known yet, even a poor sample beats none, so it also stands in as the
            // median until a proper sample arrives.
            m_usedOffset = changeSample;
            m_usedProvisional = true;
            m_offsetMedian = changeSample;
            m_offsetKnown = true;
        }
    }
    m_usedValid = true;
}

void ArenaPredictor::chooseStartTick(uint64_t acknowledged, uint64_t serverTimeMs, uint64_t nowMs, Marks& marks)
{
    // The offset chosen at the last direction change comes first and keeps serving later snapshots
    // until a new change or seed. After it come the median and, with no clock estimate, the
    // present.
    int64_t start = m_usedValid     ? shifted(serverTimeMs, m_usedOffset)
                    : m_offsetKnown ? shifted(serverTimeMs, m_offsetMedian)
                                    : int64_t(std::min<uint64_t>(nowMs, INT64_MAX));
    if(m_pendingChange)
        start = std::max<int64_t>(start, int64_t(std::min<uint64_t>(m_pendingChangeTimeMs, INT64_MAX)));
    // Replay the oldest unacknowledged direction change when the server may not have seen it.
    for(const ArenaInputRecord& r : m_inputs) {
        if(!(r.isMove && r.changed && r.sequence > acknowledged))
            continue;
        if(r.timeMs <= uint64_t(std::max<int64_t>(start, 0)) && !explainedByLate(r.timeMs)) {
            // Starting one tick earlier puts the change inside the replay: with start 5000 and a
            // change at 4990, the replay begins at 4989. Only the oldest unacknowledged change is
            // looked at.
            start = int64_t(std::min<uint64_t>(r.timeMs, INT64_MAX)) - 1;
            marks.movedBeforeChange = true;
        }
        break;
    }
    marks.startTick = uint64_t(std::clamp<int64_t>(start, 0, int64_t(std::min<uint64_t>(nowMs, INT64_MAX))));
}

ArenaMotion ArenaPredictor::replayFrom(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, const Marks& marks,
                                       Boost& boost)
{
    const uint64_t acknowledged = state.lastInput;
    const uint64_t startTick = marks.startTick;
    ArenaMotion replay = m_motion;
    replay.x = static_cast<int32_t>(std::min<uint32_t>(state.x, INT32_MAX));
    replay.y = static_cast<int32_t>(std::min<uint32_t>(state.y, INT32_MAX));
    replay.speed = marks.stateSpeed;
    replay.clearRemainders();
    replay.halted = marks.stateSpeed <= 0;
    replay.tick = startTick;
    replay.directions = 0;
    replay.moving = false;
    replay.segmentStartTick = startTick;
    // The newest acknowledged move supplies the direction in force at the start. Its own time
    // counts towards the 1000-tick limit, so a move from 4200 replayed from 5000 has 200 ticks
    // left.
    for(auto it = m_inputs.rbegin(); it != m_inputs.rend(); ++it) {
        if(it->isMove && it->sequence <= acknowledged) {
            if(!replay.halted) {
                replay.directions = it->directions;
                replay.moving = it->directions != 0;
            }
            replay.segmentStartTick = std::min(it->timeMs, startTick);
            break;
        }
    }
    boost = Boost{boostTickFor(serverTimeMs, startTick, marks.stateSpeed), m_serverPickupMask};
    // The replay ends on the tick the prediction has reached, because correct() compares the two
    // positions directly.
    const uint64_t end = std::max(startTick, m_motion.tick);
    uint64_t applied = std::max(m_lastAppliedSequence, acknowledged);
    for(const ArenaInputRecord& r : m_inputs) {
        if(!r.isMove || r.sequence <= acknowledged)
            continue;
        // A move older than the start is applied at the start; one beyond the end stays queued for
        // applyDueInputs().
        const uint64_t at = std::max(r.timeMs, startTick);
        if(at > end)
            break;
        while(replay.tick < at)
            moveStep(replay, boost, 0, 1);
        applyDirections(replay, r.directions);
        applied = std::max(applied, r.sequence);
    }
    while(replay.tick < end)
        moveStep(replay, boost, 0, 1);
    m_lastAppliedSequence = applied;
    return replay;
}

void ArenaPredictor::correct(const ArenaMotion& replay, const Marks& marks)
{
    // Adding the correction to the offset keeps the drawn spot in place: motion 1000 and replay
    // 900 give an offset of 100, and 900 + 100 is drawn where 1000 was.
    const double correctionX = double(m_motion.x) - replay.x;
    const double correctionY = double(m_motion.y) - replay.y;
    const double newErrorX = m_errorX + correctionX;
    const double newErrorY = m_errorY + correctionY;
    const double correction = std::hypot(correctionX, correctionY);
    const double newError = std::hypot(newErrorX, newErrorY);
    const uint64_t lag = replay.tick - marks.startTick;
    bool towards = true;
    // A small offset counts as closing anyway. A larger one must be closed by the current
    // directions.
    if(newError > marks.stateSpeed * 60.0 / 2000.0)
        towards = ArenaMotion::projectedSpeed(m_grid, -newErrorX / newError, -newErrorY / newError, replay,
                                              replay.directions, marks.stateSpeed) >= 0.25;
    bool speedBased = m_smoothingFollowsInput || marks.delayed || marks.movedBeforeChange;
    if((m_stallTicks > 1050 || (m_stalled && !towards)) && !marks.delayed)
        speedBased = false;
    // The allowance grows with speed and replayed time: speed 10000 with a lag of 100 ticks gives
    // 3072 + 6500 = 9572.
    const double limit =
        std::max(kSnapLimit + double(std::max(marks.maxSpeed, 0)) * (2.0 * double(lag) + 450.0) / 1000.0, kSnapLimit);
    const double correctionBound = speedBased ? limit : kSnapLimit;
    const double errorBound = speedBased ? (m_smoothingFollowsInput ? std::max(m_maxLimit, limit) : limit) : kSnapLimit;

    const double oldErrorX = m_errorX;
    const double oldErrorY = m_errorY;
    if(correction > correctionBound || newError > errorBound) {
        // Beyond the bounds the offset is dropped and the actor jumps to the replayed position.
        clearError();
    } else if(correction != 0.0) {
        m_errorX = newErrorX;
        m_errorY = newErrorY;
        m_smoothingFollowsInput = speedBased;
        if(speedBased)
            m_maxLimit = std::max(m_maxLimit, kSnapLimit + newError);
        m_confirmed = towards && (m_confirmed || marks.newChange);
    }
    // The walk guard's anchors follow the jump of the motion and the change of the offset.
    m_guardBaseX -= correctionX;
    m_guardBaseY -= correctionY;
    m_guardResultX += (m_errorX - oldErrorX) - correctionX;
    m_guardResultY += (m_errorY - oldErrorY) - correctionY;
}

void ArenaPredictor::reconcile(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs)
{
    Marks marks;
    marks.stateSpeed = static_cast<int32_t>(std::min<uint32_t>(state.speed, INT32_MAX));
    marks.maxSpeed = std::max(m_motion.speed, marks.stateSpeed);
    // Gaps of 41 to 100 ms are neither delayed nor close, and neither is a server time that went
    // backwards.
    marks.delayed = serverTimeMs > m_lastServerTimeMs && serverTimeMs - m_lastServerTimeMs > 100;
    if(marks.delayed) {
        m_late = true;
        m_lateServerTimeMs = serverTimeMs;
    }
    marks.close = serverTimeMs >= m_lastServerTimeMs && serverTimeMs - m_lastServerTimeMs <= 40;
    // Halving first avoids overflow, and the last term restores the unit lost when both are odd: 5
    // and 7 give 2 + 3 + 1 = 6.
    marks.mid = m_lastServerTimeMs / 2 + serverTimeMs / 2 + (m_lastServerTimeMs & serverTimeMs & 1);
    takeClockSamples(state, marks);

    const uint64_t acknowledged = state.lastInput;
    m_ackedInput = std::max(m_ackedInput, acknowledged);
    m_lastServerTimeMs = serverTimeMs;
    chooseStartTick(acknowledged, serverTimeMs, nowMs, marks);
    m_lastStartTick = marks.startTick;

    if(m_motion.tick < marks.startTick)
        advanceMotion(marks.startTick);
    Boost boost;
    ArenaMotion replay = replayFrom(state, serverTimeMs, marks, boost);
    correct(replay, marks);

    // Commit: the replayed motion keeps the drawn walk of the prediction.
    replay.facing = m_motion.facing;
    replay.walkPhase = m_motion.walkPhase;
    replay.walkContinues = m_motion.walkContinues;
    replay.walkDistance = m_motion.walkDistance;
    m_motion = replay;
    m_boost = boost;
    // Cleared after correct(), which reads the stall state to choose its bounds.
    m_stallTicks = 0;
    m_stalled = false;
    m_lastSnapshotLocalMs = nowMs;
    auto newestAcked = std::find_if(m_inputs.rbegin(), m_inputs.rend(),
                                    [&](const ArenaInputRecord& r) { return r.isMove && r.sequence <= acknowledged; });
    // The newest acknowledged move itself stays, because the next replayFrom() takes its starting
    // direction from it. With moves 5 to 8 queued and 7 acknowledged, 7 and 8 remain.
    if(newestAcked != m_inputs.rend())
        m_inputs.erase(m_inputs.begin(), std::prev(newestAcked.base()));
}
