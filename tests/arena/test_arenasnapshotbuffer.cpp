/*
 * Pushes hand-made snapshots into ArenaSnapshotBuffer and checks which it accepts, how much
 * history it keeps per slot, how far it draws behind the server and where it places players. The
 * helpers build valid input, so a test changes just the fields it is about. Data enters through
 * push with a local arrival time and leaves through sample with a local drawing time on the same
 * clock, while the snapshots themselves carry server time.
 */
#include <gtest/gtest.h>

#include <client/arena/arenasnapshotbuffer.h>

#include <limits>

namespace {

constexpr uint32_t kTile = 8192;

// The stream id follows the slot: slot 1 gets 41, the id that Stream passes to reset. If the two
// drift apart, the local player belongs to a foreign stream and push refuses the snapshot.
ArenaNet::SnapshotPlayer player(uint32_t slot, uint32_t x, uint32_t y, uint8_t z = 7)
{
    ArenaNet::SnapshotPlayer p;
    p.slot = slot;
    p.streamId = 40 + slot;
    p.revision = 1;
    p.alive = 1;
    p.x = x;
    p.y = y;
    p.z = z;
    p.speed = 32768;
    return p;
}

ArenaNet::Snapshot snapshot(uint64_t seq, uint64_t serverTimeMs, std::vector<ArenaNet::SnapshotPlayer> players)
{
    return ArenaNet::Snapshot{seq, serverTimeMs, std::move(players)};
}

/// A buffer following the stream of slot 1.
struct Stream
{
    ArenaSnapshotBuffer buffer;
    Stream() { buffer.reset(1, 41); }
};

// Half a tile is 4096, so this is the centre of tile (1610, 1609), and small steps such as kX +
// 400 stay inside it.
const uint32_t kX = 1610 * kTile + 4096;
const uint32_t kY = 1609 * kTile + 4096;

} // namespace

TEST(ArenaSnapshotBuffer, AcceptanceRules)
{
    ArenaSnapshotBuffer idle;
    EXPECT_FALSE(idle.push(snapshot(1, 1000, {player(1, kX, kY)}), 10)) << "no stream reset yet";

    Stream s;
    ASSERT_TRUE(s.buffer.push(snapshot(5, 1000, {player(1, kX, kY)}), 10));
    ArenaNet::SnapshotPlayer otherStream = player(1, kX, kY);
    otherStream.streamId = 99;
    ArenaNet::SnapshotPlayer olderRevision = player(1, kX, kY);
    olderRevision.revision = 0;
    struct Row
    {
        const char* name;
        ArenaNet::Snapshot snapshot;
        uint64_t arrival;
    };
    // A row departs from an acceptable successor (sequence 6, time 1100, arrival 20) in the point
    // its name gives. The first row also moves x by 5, so latestFor shows whether refused content
    // leaked in.
    const Row ignored[] = {
        {"repeated seq with other content", snapshot(5, 1100, {player(1, kX + 5, kY)}), 20},
        {"seq 0", snapshot(0, 1100, {player(1, kX, kY)}), 20},
        {"older server time", snapshot(6, 999, {player(1, kX, kY)}), 20},
        {"earlier arrival", snapshot(6, 1100, {player(1, kX, kY)}), 9},
        {"slot 3", snapshot(6, 1100, {player(3, kX, kY)}), 20},
        {"slot twice", snapshot(6, 1100, {player(2, kX, kY), player(2, kX, kY)}), 20},
        {"floor 16", snapshot(6, 1100, {player(1, kX, kY, 16)}), 20},
        {"another stream for the local slot", snapshot(6, 1100, {otherStream}), 20},
        {"revision 0", snapshot(6, 1100, {olderRevision}), 20},
    };
    for(const Row& row : ignored) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(s.buffer.push(row.snapshot, row.arrival));
        EXPECT_EQ(s.buffer.latestFor(1).state.x, kX);
    }
    ArenaNet::SnapshotPlayer newer = player(2, kX, kY);
    newer.revision = 5;
    // Refused rows already used sequence 6, time 1100 and arrival 20, so accepting them here shows
    // that a refusal does not advance the buffer's marks.
    ASSERT_TRUE(s.buffer.push(snapshot(6, 1100, {player(1, kX, kY), newer}), 20));
    ArenaNet::SnapshotPlayer stale = newer;
    stale.revision = 4;
    EXPECT_FALSE(s.buffer.push(snapshot(7, 1200, {player(1, kX, kY), stale}), 30))
        << "a smaller revision of the same stream";
}

TEST(ArenaSnapshotBuffer, HistoriesFollowTheSnapshots)
{
    Stream s;
    EXPECT_TRUE(s.buffer.takeFirstAccepted());
    ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, kX, kY), player(2, kX, kY)}), 10));
    EXPECT_TRUE(s.buffer.takeFirstAccepted()) << "the local history started";
    ASSERT_TRUE(s.buffer.push(snapshot(2, 1000, {player(1, kX + 7, kY), player(2, kX, kY)}), 11));
    // Reading the flag clears it, and a push that merely extends the local history does not raise
    // it again.
    EXPECT_FALSE(s.buffer.takeFirstAccepted());
    EXPECT_EQ(s.buffer.countFor(1), 1u) << "the same server time replaces the element";
    EXPECT_EQ(s.buffer.latestFor(1).state.x, kX + 7);

    // One stored element and 20 more, at server times 1033 to 1660, would make 21; the history
    // keeps 16.
    for(uint64_t i = 0; i < 20; ++i)
        ASSERT_TRUE(s.buffer.push(snapshot(3 + i, 1033 + i * 33, {player(1, kX, kY), player(2, kX, kY)}), 20 + i * 33));
    EXPECT_EQ(s.buffer.countFor(1), 16u);

    // Slot 1 is the local slot, so the break in its history also restarts the timing: the delay is
    // back at 30, the offset sits on its target and this is the only recorded arrival.
    ASSERT_TRUE(s.buffer.push(snapshot(30, 2000, {player(1, kX, kY, 8)}), 1000));
    EXPECT_EQ(s.buffer.countFor(1), 1u) << "a change of floor starts a new stretch";
    EXPECT_EQ(s.buffer.countFor(2), 0u) << "an unmentioned slot is dropped";
    EXPECT_FALSE(s.buffer.latestFor(2).valid);
    EXPECT_TRUE(s.buffer.takeFirstAccepted());
    EXPECT_EQ(s.buffer.delayMs(), 30.0);
    EXPECT_EQ(s.buffer.offsetMs(), s.buffer.targetOffsetMs());
    EXPECT_EQ(s.buffer.arrivalCount(), 1u);

    const size_t before = s.buffer.arrivalCount();
    ASSERT_TRUE(s.buffer.push(snapshot(31, 2033, {}), 1040));
    EXPECT_EQ(s.buffer.arrivalCount(), before + 1) << "an empty snapshot still records an arrival";
    EXPECT_FALSE(s.buffer.latestFor(1).valid);
    EXPECT_TRUE(s.buffer.takeFirstAccepted());
}

TEST(ArenaSnapshotBuffer, DelayFollowsTheWorstLateness)
{
    struct Row
    {
        const char* name;
        uint64_t lateness;
        double delay;
    };
    // Snapshots 50 ms apart: the delay is 2 + spacing + the worst lateness, capped at 100.
    const Row rows[] = {{"on time", 0, 52.0}, {"20 ms late once", 20, 72.0}, {"80 ms late once", 80, 100.0}};
    for(const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stream s;
        ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, kX, kY)}), 5000));
        EXPECT_EQ(s.buffer.delayMs(), 30.0) << "one arrival";
        ASSERT_TRUE(s.buffer.push(snapshot(2, 1050, {player(1, kX, kY)}), 5050));
        // Arrival minus server time is 4000 for the first two pushes. A lateness of 20 makes it
        // 4020 here and the delay 2 + 50 + 20 = 72; for 80 the sum of 132 is capped.
        ASSERT_TRUE(s.buffer.push(snapshot(3, 1100, {player(1, kX, kY)}), 5100 + row.lateness));
        EXPECT_EQ(s.buffer.delayMs(), row.delay);
    }
}

TEST(ArenaSnapshotBuffer, DelayShrinksOnlyAfter8000MsOfServerTime)
{
    Stream s;
    ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, kX, kY)}), 5000));
    // Arrival minus server time rises from 4000 to 4080, so 2 + 50 + 80 = 132 is capped at 100.
    // Later pushes stay at 4080: once the first arrival has left the window none of them is late,
    // and the delay may fall to 52.
    ASSERT_TRUE(s.buffer.push(snapshot(2, 1050, {player(1, kX, kY)}), 5130));
    ASSERT_EQ(s.buffer.delayMs(), 100.0);
    uint64_t seq = 3;
    for(uint64_t t = 1100; t <= 12000; t += 50) {
        ASSERT_TRUE(s.buffer.push(snapshot(seq++, t, {player(1, kX, kY)}), t + 4080));
        if(t < 1050 + 8000) {
            ASSERT_EQ(s.buffer.delayMs(), 100.0) << t;
        }
    }
    EXPECT_EQ(s.buffer.delayMs(), 52.0) << "the late arrival left the 2000 ms window long ago";
}

TEST(ArenaSnapshotBuffer, ArrivalsStayBoundedWhenServerTimesRepeat)
{
    Stream s;
    // Server time stands still and the arrivals 11 to 2010 span 1999 ms, so a 2000 ms window drops
    // nothing on either clock and the count limit has to bound the list.
    for(uint64_t i = 1; i <= 2000; ++i)
        ASSERT_TRUE(s.buffer.push(snapshot(i, 1000, {player(1, kX, kY)}), 10 + i));
    EXPECT_EQ(s.buffer.arrivalCount(), ArenaSnapshotBuffer::kArrivalLimit);
}

TEST(ArenaSnapshotBuffer, RenderTimeNeverPassesTheNewestSnapshotNorGoesBack)
{
    Stream s;
    ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, kX, kY)}), 500));
    ASSERT_TRUE(s.buffer.push(snapshot(2, 1033, {player(1, kX + 330, kY)}), 533));
    double previous = 0;
    // 900 and 5000 ask for times far past 1033 and must stop there. 520 is a local clock that
    // steps back, which the render time must not follow.
    for(double local : {533.0, 540.0, 560.0, 900.0, 5000.0, 520.0, 5001.0}) {
        const auto samples = s.buffer.sample(local);
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_LE(samples[0].renderTimeMs, 1033.0);
        EXPECT_GE(samples[0].renderTimeMs, previous);
        previous = samples[0].renderTimeMs;
    }
    EXPECT_EQ(previous, 1033.0);
    EXPECT_TRUE(ArenaSnapshotBuffer().sample(100.0).empty());
}

TEST(ArenaSnapshotBuffer, ARenderTimeAtTheTopOfItsRangeGivesTheLargestTick)
{
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    // Server times this high are 2^64 as doubles; 2^53 is the largest that stays exact.
    struct Case
    {
        uint64_t newest;
        uint64_t tick;
    };
    // Doubles just below 2^64 are 2048 apart, so top - 1000 also rounds up to 2^64. That value
    // does not fit a uint64_t and converting it would be undefined, hence the tick held at top.
    for(const Case& c : {Case{top, top}, Case{top - 1000, top}, Case{uint64_t(1) << 53, uint64_t(1) << 53}}) {
        Stream s;
        ASSERT_TRUE(s.buffer.push(snapshot(1, c.newest - 33, {player(1, kX, kY)}), 500)) << c.newest;
        ASSERT_TRUE(s.buffer.push(snapshot(2, c.newest, {player(1, kX + 330, kY)}), 533)) << c.newest;
        const auto samples = s.buffer.sample(5000.0);
        ASSERT_EQ(samples.size(), 1u) << c.newest;
        EXPECT_EQ(samples[0].renderTick, c.tick) << c.newest;
        EXPECT_EQ(s.buffer.renderTick(), c.tick) << c.newest;
        EXPECT_EQ(samples[0].renderTimeMs, double(c.newest)) << c.newest;
    }
}

TEST(ArenaSnapshotBuffer, SamplePositions)
{
    // 30 ms behind the server: local 530 draws server time 1000 + (530 - 500) - 30 = 1000..1033.
    Stream s;
    ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, kX, kY)}), 500));
    ASSERT_TRUE(s.buffer.push(snapshot(2, 1040, {player(1, kX + 400, kY)}), 540));
    // Local 550 gives 1000 + 50 - 30 = 1020, halfway from 1000 to 1040, hence 200 of the 400
    // units. The 40 ms spacing calls for a delay of 42, yet this sample still draws with the
    // starting 30.
    const auto mid = s.buffer.sample(550.0);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_TRUE(mid[0].interpolated);
    EXPECT_DOUBLE_EQ(mid[0].renderTimeMs, 1020.0);
    EXPECT_DOUBLE_EQ(mid[0].x, kX + 200.0);
    EXPECT_EQ(mid[0].renderTick, 1020u);

    // A dead player is drawn at the centre of its tile: the offsets 100 and 8000 both become 4096.
    ArenaNet::SnapshotPlayer dead = player(1, 1612 * kTile + 100, 1609 * kTile + 8000);
    dead.alive = 0;
    Stream d;
    ASSERT_TRUE(d.buffer.push(snapshot(1, 1000, {dead}), 500));
    const auto drawn = d.buffer.sample(600.0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 1612.0 * kTile + 4096);
    EXPECT_EQ(drawn[0].y, 1609.0 * kTile + 4096);
}

TEST(ArenaSnapshotBuffer, InterpolationDoesNotCrossAWall)
{
    // Default grid: tile (1611, 1617) is a wall; (1610, 1617) and (1612, 1617) lie either side.
    Stream s;
    const uint32_t y = 1617 * kTile + 4096;
    ASSERT_TRUE(s.buffer.push(snapshot(1, 1000, {player(1, 1609 * kTile + 4096, y)}), 500));
    ASSERT_TRUE(s.buffer.push(snapshot(2, 1040, {player(1, 1613 * kTile + 4096, y)}), 540));
    // Halfway would be the centre of tile 1611, inside the wall, so the sample stays at the older
    // position.
    const auto samples = s.buffer.sample(550.0);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_TRUE(samples[0].blocked);
    EXPECT_FALSE(samples[0].interpolated);
    EXPECT_EQ(samples[0].x, 1609.0 * kTile + 4096);
}
