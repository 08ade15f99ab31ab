/*
 * Tests the prediction of a player's own actor: inputs and server states go in through recordInput
 * and step, and advanceTo moves the actor to a render time and returns its pose. Fight seeds a
 * predictor for tests of single rules. Reconciliation plays a whole server with the twin motion
 * and codec, delays traffic both ways and lets the predicted pose be compared with the server's
 * body. One tick is one millisecond of local time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include <client/arena/arenapredictor.h>
#include <client/arena/arenasnapshotbuffer.h>

#include "twincodec.h"
#include "twinmotion.h"

namespace {

constexpr int32_t kTile = 8192;
constexpr uint32_t kStartX = 1610 * kTile + 4096;
constexpr uint32_t kStartY = 1609 * kTile + 4096;

ArenaNet::SnapshotPlayer state(uint32_t x = kStartX, uint32_t y = kStartY, uint32_t speed = 32768)
{
    ArenaNet::SnapshotPlayer p;
    p.slot = 1;
    p.streamId = 41;
    p.revision = 1;
    p.alive = 1;
    p.x = x;
    p.y = y;
    p.z = 7;
    p.speed = speed;
    return p;
}

/// A predictor in the fight phase on the default grid, seeded at local time `now`.
struct Fight
{
    ArenaPredictor predictor;
    // Prediction needs the grid and the fight phase as well as a state: without the grid,
    // enabled() stays false even after step.
    explicit Fight(uint64_t now = 1000, uint32_t speed = 32768)
    {
        predictor.setGrid(arenaDefaultWallGrid());
        predictor.setFightActive(true);
        predictor.step(state(kStartX, kStartY, speed), 50000, now);
    }
    int32_t movedX() const { return predictor.motion().x - int32_t(kStartX); }
};

} // namespace

TEST(ArenaPredictor, NothingIsPredictedBeforeAStateIsFollowed)
{
    ArenaPredictor idle;
    idle.setGrid(arenaDefaultWallGrid());
    const ArenaPredictedPose pose = idle.advanceTo(5000.0);
    EXPECT_EQ(pose.x, 0.0);
    EXPECT_EQ(pose.facing, 2);
    EXPECT_FALSE(pose.walking);

    Fight outside;
    outside.predictor.setFightActive(false);
    EXPECT_FALSE(outside.predictor.enabled());
    EXPECT_EQ(outside.predictor.advanceTo(1500.0).x, 0.0);

    ArenaPredictor noGrid;
    noGrid.setFightActive(true);
    noGrid.step(state(), 50000, 1000);
    EXPECT_FALSE(noGrid.enabled());
}

TEST(ArenaPredictor, RecordInputKeepsSequencesAndTimesInOrder)
{
    Fight f;
    f.predictor.recordInput(5, 1000, true, 2);
    struct Row
    {
        const char* name;
        uint64_t sequence, timeMs;
    };
    for(const Row r :
        {Row{"repeated sequence", 5, 1010}, Row{"older sequence", 4, 1010}, Row{"earlier time", 6, 999}}) {
        SCOPED_TRACE(r.name);
        f.predictor.recordInput(r.sequence, r.timeMs, true, 4);
        ASSERT_EQ(f.predictor.inputs().size(), 1u);
    }
    // The time equals the previous one, which is accepted: sequences must rise, while times must
    // merely not fall.
    f.predictor.recordInput(6, 1000, true, 2);
    f.predictor.recordInput(7, 1001, false, 0);
    f.predictor.recordInput(8, 1002, true, 0x14);
    ASSERT_EQ(f.predictor.inputs().size(), 4u);
    EXPECT_TRUE(f.predictor.inputs()[0].changed);
    EXPECT_FALSE(f.predictor.inputs()[1].changed) << "same directions";
    EXPECT_FALSE(f.predictor.inputs()[2].changed) << "a Fire";
    EXPECT_TRUE(f.predictor.inputs()[3].changed);
    EXPECT_EQ(f.predictor.inputs()[3].directions, 4) << "only the low four bits";
    for(uint64_t i = 0; i < 1100; ++i)
        f.predictor.recordInput(100 + i, 2000 + i, true, uint8_t(i % 16));
    EXPECT_EQ(f.predictor.inputs().size(), ArenaPredictor::kInputLimit);
}

TEST(ArenaPredictor, TickRules)
{
    struct Row
    {
        const char* name;
        uint64_t seedMs;
        uint64_t inputMs; // East pressed once
        double renderMs;
        int32_t movedX;
    };
    // At 32768 units per 1000 ticks, 450 ticks give 14745.6 units, of which 14745 shows. In the
    // last row the input lies 100 ms after the render time, so it has no effect yet.
    const Row rows[] = {
        // Seeded at local 0 no snapshot time counts, so only the input's own 1000 ticks limit it.
        {"an input moves for 1000 ticks", 0, 0, 3000.0, 32768},
        {"half of it", 0, 0, 500.0, 16384},
        {"no snapshot for 450 ms stops the actor", 1000, 1000, 2000.0, 14745},
        {"an input not yet due", 1000, 1200, 1100.0, 0},
    };
    for(const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fight f(r.seedMs);
        f.predictor.recordInput(1, r.inputMs, true, ArenaDirection::East);
        f.predictor.advanceTo(r.renderMs);
        EXPECT_EQ(f.movedX(), r.movedX);
    }
}

TEST(ArenaPredictor, FarRenderTimesJumpInsteadOfSimulating)
{
    // From 1000 to 11001 is 10001 ticks, too many to step, so the tick and the segment start are
    // both set to the target. The 9999 ticks below leave the segment start alone.
    Fight jump(1000);
    jump.predictor.advanceTo(11001.0);
    EXPECT_EQ(jump.predictor.motion().tick, 11001u);
    EXPECT_EQ(jump.predictor.motion().segmentStartTick, 11001u);

    Fight gap(1000);
    gap.predictor.advanceTo(10999.0);
    EXPECT_EQ(gap.predictor.motion().tick, 10999u);
    EXPECT_EQ(gap.predictor.motion().segmentStartTick, 1000u) << "9999 ticks are stepped (standing, stalled)";
}

TEST(ArenaPredictor, SpeedPickupBoostsFor20000Ticks)
{
    Fight f(0);
    // A speed pick-up 40 map units east of the start (map units are world units / 256).
    f.predictor.setMatchInputs(0, {{kStartX / 256.0 + 40, kStartY / 256.0}}, 1);
    EXPECT_EQ(f.predictor.pickupMask(), 1u);
    // East and west by turns keep the actor within a few tiles.
    uint64_t seq = 1;
    // Each new input also comes before the 1000-tick limit of the one before it, which keeps the
    // actor moving throughout.
    for(uint64_t t = 0; t <= 30000; t += 500)
        f.predictor.recordInput(seq++, t, true, (t / 500) % 2 ? ArenaDirection::West : ArenaDirection::East);
    // The pick-up is 40 * 256 = 10240 units away and the actor covers 32.768 a tick, so even its
    // centre is reached by tick 313, inside the first eastward leg.
    f.predictor.advanceTo(400.0);
    ASSERT_EQ(f.predictor.pickupMask(), 0u);
    EXPECT_EQ(f.predictor.motion().speed, 49152);
    const uint64_t until = f.predictor.boostUntilTick();
    EXPECT_GT(until, 20000u);
    EXPECT_LE(until, 20400u);
    // Advances by at most 5000 ticks at a time, because a single call from 400 to the end would be
    // long enough to jump and skip the simulation.
    for(double t = 400; t < double(until) - 2; t += 5000)
        f.predictor.advanceTo(t);
    f.predictor.advanceTo(double(until) - 2);
    EXPECT_EQ(f.predictor.motion().speed, 49152);
    f.predictor.advanceTo(double(until) + 1);
    EXPECT_EQ(f.predictor.motion().speed, 32768);
    EXPECT_EQ(f.predictor.boostUntilTick(), 0u);
}

TEST(ArenaPredictor, ReseedsAtTheAuthoritativePosition)
{
    Fight f;
    f.predictor.recordInput(1, 1000, true, ArenaDirection::East);
    f.predictor.advanceTo(1300.0);
    ASSERT_GT(f.movedX(), 0);

    ArenaNet::SnapshotPlayer frozen = state(kStartX + 50, kStartY);
    frozen.frozen = true;
    f.predictor.step(frozen, 50100, 1300);
    // A frozen state replaces the prediction outright: the position snaps to the server's, with no
    // error left over and the recorded inputs dropped.
    EXPECT_EQ(f.predictor.motion().x, int32_t(kStartX + 50));
    EXPECT_EQ(f.predictor.errorX(), 0.0);
    EXPECT_TRUE(f.predictor.inputs().empty());
    EXPECT_EQ(f.predictor.advanceTo(1400.0).x, 0.0) << "a frozen state is not predicted";

    ArenaNet::SnapshotPlayer revised = state(kStartX + 70, kStartY);
    revised.revision = 2;
    f.predictor.step(revised, 50200, 1400);
    EXPECT_EQ(f.predictor.motion().x, int32_t(kStartX + 70));
    EXPECT_EQ(f.predictor.advanceTo(1400.0).x, kStartX + 70.0);

    ArenaNet::SnapshotPlayer dead = revised;
    dead.alive = 0;
    f.predictor.step(dead, 50300, 1500);
    EXPECT_FALSE(f.predictor.enabled());
}

TEST(ArenaPredictor, WalkStepLengthUses64Bits)
{
    struct Row
    {
        int32_t speed;
        uint64_t length;
    };
    // The factor on the speed halves from 10624 to 5312 between 511 and 512, so the faster actor
    // gets the shorter length.
    for(const Row r : {Row{0, 0}, Row{511, 511ull * 10624}, Row{512, 512ull * 5312}, Row{256000, 256000ull * 11}}) {
        SCOPED_TRACE(r.speed);
        EXPECT_EQ(ArenaPredictor::walkStepLengthFor(r.speed), r.length);
    }
}

namespace {

/// The server's side of one match: twin motion, inputs applied as they arrive, snapshots at
/// 30 Hz delivered 40-120 ms late (in order), all through the twin codec.
class Reconciliation
{
public:
    static constexpr uint64_t kServerOffset = 50000;

    // The predictor is given no state here: the first snapshot, sent at 1023, seeds it on arrival.
    Reconciliation()
    {
        m_body.x = kStartX;
        m_body.y = kStartY;
        m_buffer.reset(1, 41);
        m_predictor.setGrid(arenaDefaultWallGrid());
        m_predictor.setFightActive(true);
    }

    /// Runs local time 1000 .. endMs, an input every 80 ms until lastInputMs (then a stop).
    void run(uint64_t lastInputMs, uint64_t endMs)
    {
        // Order within a millisecond: the server moves and reads what has arrived, then snapshots
        // reach the client, then a new input is recorded. The pose is advanced last, so that it
        // takes account of both.
        for(uint64_t t = 1000; t <= endMs; ++t) {
            serverTick(t);
            deliverSnapshots(t);
            // The 80 ms after lastInputMs hold exactly one multiple of 80, so a single stop is
            // sent: with 6000 it goes out at 6080.
            if(t % 80 == 0 && t <= lastInputMs + 80)
                sendInput(t, t > lastInputMs ? 0 : keysAt(t));
            if(t % 16 == 0)
                m_pose = m_predictor.advanceTo(double(t));
        }
        m_pose = m_predictor.advanceTo(double(endMs));
    }

    double errorToServer() const { return std::hypot(m_pose.x - m_body.x, m_pose.y - m_body.y); }
    bool serverMoved() const { return m_body.x != int32_t(kStartX) || m_body.y != int32_t(kStartY); }
    size_t snapshotsApplied() const { return m_applied; }

private:
    struct InFlight
    {
        uint64_t at;
        arenatwin::Bytes payload;
    };

    static uint8_t keysAt(uint64_t t)
    {
        const uint8_t schedule[] = {2, 2 | 4, 4, 8, 1, 1 | 8, 2, 0, 4};
        return schedule[(t / 640) % 9];
    }

    void sendInput(uint64_t t, uint8_t keys)
    {
        ++m_sequence;
        // The client records its input at once, while the server reads it 20 to 59 ms later; that
        // gap is what reconciliation has to absorb.
        m_predictor.recordInput(m_sequence, t, true, keys);
        const ArenaNet::Message move = ArenaNet::makeMoveMessage(1, m_sequence, keys, m_lastServerTime);
        m_uplinkAt = std::max(m_uplinkAt, t + 20 + m_random() % 40);
        m_uplink.push_back({m_uplinkAt, ArenaNet::encodeFrame(move)});
    }

    void serverTick(uint64_t t)
    {
        // An input read at tick t first moves the body at t + 1, since movement comes before
        // reading, and it lasts for 1000 ticks at most.
        const uint64_t age = t - m_segmentStart;
        if(m_keys != 0 && age >= 1 && age <= 1000)
            arenatwin::integrate(m_body, m_keys, 32768, 1, m_grid);
        while(!m_uplink.empty() && m_uplink.front().at <= t) {
            const auto frame = arenatwin::readClientPayload(m_uplink.front().payload);
            m_uplink.pop_front();
            ASSERT_TRUE(frame);
            // Repeating the same keys renews the 1000 ticks but keeps the fractions; only a change
            // of keys clears them.
            if(frame->directions != m_keys) {
                m_body.fracX = m_body.fracY = 0;
            }
            m_keys = frame->directions;
            m_segmentStart = t;
            m_lastInput = frame->sequence;
        }
        if(t % 33 == 0) {
            arenatwin::Player p;
            p.slot = 1;
            p.stream = 41;
            p.x = uint32_t(m_body.x);
            p.y = uint32_t(m_body.y);
            p.lastInput = m_lastInput;
            p.speed = 32768;
            const arenatwin::Bytes body = arenatwin::snapshotBody(++m_seq, t + kServerOffset, {p});
            // Never earlier than the snapshot before: one sent at 1023 may arrive at 1143, and the
            // next, sent at 1056 and due at 1096, is then held until 1143 too.
            m_downlinkAt = std::max(m_downlinkAt, t + 40 + m_random() % 81);
            m_downlink.push_back({m_downlinkAt, arenatwin::frame(17, body)});
        }
    }

    void deliverSnapshots(uint64_t t)
    {
        while(!m_downlink.empty() && m_downlink.front().at <= t) {
            const ArenaNet::Snapshot snapshot =
                ArenaNet::decodeSnapshot(ArenaNet::decodePayload(m_downlink.front().payload));
            m_downlink.pop_front();
            // A refused snapshot reaches neither the predictor nor the server time that the next
            // move sends back.
            if(!m_buffer.push(snapshot, t))
                continue;
            m_lastServerTime = snapshot.serverTimeMs;
            const ArenaLatestState latest = m_buffer.latestFor(1);
            ASSERT_TRUE(latest.valid);
            m_predictor.step(latest.state, snapshot.serverTimeMs, t);
            ++m_applied;
        }
    }

    arenatwin::Grid m_grid = arenatwin::defaultGrid();
    arenatwin::Body m_body;
    uint8_t m_keys = 0;
    uint64_t m_segmentStart = 0;
    uint64_t m_lastInput = 0;
    uint64_t m_seq = 0;
    std::deque<InFlight> m_uplink, m_downlink;
    uint64_t m_uplinkAt = 0, m_downlinkAt = 0;
    std::mt19937 m_random{51};
    ArenaSnapshotBuffer m_buffer;
    ArenaPredictor m_predictor;
    ArenaPredictedPose m_pose;
    uint64_t m_sequence = 0;
    uint64_t m_lastServerTime = 0;
    size_t m_applied = 0;
};

} // namespace

TEST(ArenaPredictor, ReconcilesWithTheServerUnderJitter)
{
    Reconciliation match;
    // The stop goes out at 6080, which leaves nearly two seconds for delayed traffic to arrive and
    // the remaining error to fade.
    match.run(6000, 8000);
    EXPECT_TRUE(match.serverMoved());
    EXPECT_GT(match.snapshotsApplied(), 150u);
    EXPECT_LT(match.errorToServer(), 0.5);
}
