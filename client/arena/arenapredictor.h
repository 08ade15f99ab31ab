#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <client/arena/arenamotion.h>
#include <client/arena/arenanet.h>

/// One Move or Fire the local player sent.
struct ArenaInputRecord
{
    uint64_t sequence = 0;
    uint64_t timeMs = 0;
    uint8_t directions = 0;
    bool isMove = false;
    bool changed = false;
};

struct ArenaPredictedPose
{
    double x = 0;
    double y = 0;
    uint8_t facing = 2;
    uint8_t walkPhase = 0;
    bool walking = false;
};

/// Predicts the local player's movement from its own inputs, one tick per local millisecond,
/// and reconciles with every authoritative snapshot, hiding the difference behind a decaying
/// visual offset. Times are arguments.
class ArenaPredictor
{
public:
    static constexpr size_t kInputLimit = 1024;
    static constexpr uint64_t kStallTicks = 450;
    static constexpr uint64_t kJumpTicks = 10000;
    static constexpr uint64_t kBoostTicks = 20000;
    static constexpr double kSnapLimit = 3072.0;

    void setGrid(const ArenaWallGrid& grid) { m_grid = grid; }
    const ArenaWallGrid& grid() const { return m_grid; }

    void reset();
    void recordInput(uint64_t sequence, uint64_t timeMs, bool isMove, uint8_t directions);
    void step(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs);
    ArenaPredictedPose advanceTo(double renderMs);

    /// The match state's boost end (server ms, 0 for none), the speed pick-ups (map units) and
    /// which of them lie on the floor.
    void setMatchInputs(uint64_t serverBoostEnd, std::vector<std::pair<double, double>> pickups,
                        uint32_t serverPickupMask);
    /// Entering the fight phase unfreezes; leaving it stops following the authoritative state.
    void setFightActive(bool active);

    bool enabled() const { return m_enabled; }
    bool fightActive() const { return m_fightActive; }
    bool frozen() const { return m_frozen; }
    /// Whether a pose was produced since the last reset or re-seed.
    bool movedSinceSeed() const { return m_advanced; }
    /// The server's facing hint for an actor that has not moved yet.
    void setFacing(uint8_t facing) { m_motion.facing = facing; }
    const ArenaMotion& motion() const { return m_motion; }
    double errorX() const { return m_errorX; }
    double errorY() const { return m_errorY; }
    const std::deque<ArenaInputRecord>& inputs() const { return m_inputs; }
    uint64_t lastAppliedSequence() const { return m_lastAppliedSequence; }
    int32_t baseSpeed() const { return m_baseSpeed; }
    uint64_t boostUntilTick() const { return m_boost.untilTick; }
    uint32_t pickupMask() const { return m_boost.pickupMask; }
    uint64_t walkStepLength() const { return m_walkStepLength; }
    bool offsetKnown() const { return m_offsetKnown; }
    int64_t offsetMedian() const { return m_offsetMedian; }

    static uint64_t walkStepLengthFor(int32_t baseSpeed);

private:
    struct Boost
    {
        uint64_t untilTick = 0;
        uint32_t pickupMask = 0;
    };

    void applyDueInputs(ArenaMotion& motion);
    void moveStep(ArenaMotion& motion, Boost& boost, uint64_t walkStepLength, int count);
    void oneStep(ArenaMotion& motion, Boost& boost, uint64_t walkStepLength);
    void collectPickups(ArenaMotion& motion, Boost& boost, double oldX, double oldY);
    void applyDirections(ArenaMotion& motion, uint8_t directions) const;
    void dropOffsetOnCounterInput(const ArenaMotion& motion, uint8_t directions);
    bool stallsAt(uint64_t tick) const;
    void advanceMotion(uint64_t target);
    void seed(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs);
    void reconcile(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, uint64_t nowMs);

    /// What one reconciled snapshot found.
    struct Marks
    {
        bool delayed = false; // more than 100 ms after the previous snapshot
        bool close = false;   // 0 to 40 ms after it
        uint64_t mid = 0;     // server time halfway between the two
        int32_t stateSpeed = 0;
        int32_t maxSpeed = 0;
        bool newChange = false;         // a direction change was newly acknowledged
        bool movedBeforeChange = false; // the start was moved before an unacknowledged change
        uint64_t startTick = 0;
    };
    bool explainedByLate(uint64_t timeMs) const;
    void takeClockSamples(const ArenaNet::SnapshotPlayer& state, Marks& marks);
    void chooseStartTick(uint64_t acknowledged, uint64_t serverTimeMs, uint64_t nowMs, Marks& marks);
    ArenaMotion replayFrom(const ArenaNet::SnapshotPlayer& state, uint64_t serverTimeMs, const Marks& marks,
                           Boost& boost);
    void correct(const ArenaMotion& replay, const Marks& marks);
    void addClockSample(int64_t sample);
    uint64_t boostTickFor(uint64_t serverTimeMs, uint64_t localTick, int32_t speed) const;
    void clearError();
    void guardWalk(ArenaPredictedPose& pose, double baseX, double baseY);

    ArenaWallGrid m_grid;
    ArenaMotion m_motion;
    Boost m_boost;
    std::deque<ArenaInputRecord> m_inputs;
    std::vector<std::pair<double, double>> m_pickups;
    uint64_t m_serverBoostEnd = 0;
    uint32_t m_serverPickupMask = 0;
    uint64_t m_streamId = 0;
    uint64_t m_revision = 0;
    uint64_t m_ackedInput = 0;
    uint64_t m_lastServerTimeMs = 0;
    uint64_t m_lastSnapshotLocalMs = 0;
    uint64_t m_lastStartTick = 0; // local tick matched to m_lastServerTimeMs
    uint64_t m_lastAppliedSequence = 0;
    int32_t m_baseSpeed = 0;
    uint64_t m_walkStepLength = 0;
    uint8_t m_lastMoveDirections = 0;
    bool m_hasLastMove = false;
    double m_errorX = 0;
    double m_errorY = 0;
    uint64_t m_stallTicks = 0;
    std::vector<int64_t> m_offsetSamples; // ring of 31
    size_t m_offsetNext = 0;
    std::vector<int64_t> m_recentSamples; // ring of 5
    size_t m_recentNext = 0;
    int64_t m_offsetMedian = 0;
    bool m_offsetKnown = false;
    int64_t m_usedOffset = 0;
    bool m_usedValid = false;
    bool m_usedProvisional = false;
    double m_maxLimit = 0;
    double m_lastAdvanceMs = 0;
    bool m_enabled = false;
    bool m_fightActive = false;
    bool m_frozen = false;
    bool m_advanced = false;
    bool m_smoothingFollowsInput = false;
    bool m_confirmed = false;
    bool m_stalled = false;
    bool m_late = false;
    uint64_t m_lateServerTimeMs = 0;
    bool m_pendingChange = false;
    uint64_t m_pendingChangeTimeMs = 0;
    // Walk guard anchors: the previous interpolated base and the previous result.
    bool m_guardHasPrevious = false;
    bool m_guardActive = false;
    double m_guardBaseX = 0, m_guardBaseY = 0, m_guardResultX = 0, m_guardResultY = 0;
};
