/*
 * Drives ArenaTrackStore with hand-made records and checks its two collections: a queue of pose
 * records per slot, and tracks made of straight segments. A track is opened by one sample,
 * extended by numbered continuations and closed by an ending, and lists of positions are then
 * checked against what its segments predict. Input that contradicts the stored state raises
 * ProtocolError, while harmless repeats and late samples are ignored.
 */
#include <gtest/gtest.h>

#include <client/arena/arenatrackstore.h>

namespace {

ArenaNet::TrackOpen pose(uint64_t key, uint64_t revision, uint8_t kind, uint8_t count)
{
    return ArenaNet::TrackOpen{key, 1, 7, revision, kind, count};
}

// Velocities are per second and times in milliseconds: with vx 30 the track is at x = 100 + 30 *
// 0.5 = 115 half a second after its start.
ArenaNet::TrackSample opening(uint64_t key, uint64_t startMs = 1000)
{
    ArenaNet::TrackSample s;
    s.key = key;
    s.streamId = 7;
    s.revision = 3;
    s.startMs = startMs;
    s.endMs = startMs + 5000;
    s.slot = 1;
    s.x = 100;
    s.y = 200;
    s.vx = 30;
    s.vy = -10;
    s.timeUs = startMs * 1000;
    return s;
}

// Copies the identity and end time of the opening, so a test can spoil a single field, and starts
// a new segment at atMs.
ArenaNet::TrackSample continuation(const ArenaNet::TrackSample& open, uint32_t sequence, uint64_t atMs)
{
    ArenaNet::TrackSample s = open;
    s.event = 5;
    s.sequence = sequence;
    s.timeUs = atMs * 1000;
    s.startMs = atMs;
    s.x = 500;
    s.y = 0;
    s.vx = -30;
    s.vy = 0;
    return s;
}

ArenaNet::TrackSample ending(const ArenaNet::TrackSample& open, uint64_t atMs)
{
    ArenaNet::TrackSample s = open;
    s.event = 2;
    s.timeUs = atMs * 1000;
    return s;
}

} // namespace

TEST(ArenaTrackStore, PoseRecords)
{
    ArenaTrackStore store;
    store.onOpen(pose(100, 1, 0, 0));
    store.onOpen(pose(200, 1, 1, 3));
    store.onOpen(pose(300, 1, 1, 3));
    EXPECT_EQ(store.poses(1).size(), 2u) << "repeating facing and phase changes nothing";
    EXPECT_THROW(store.onOpen(pose(150, 1, 2, 0)), ArenaNet::ProtocolError);
    store.onOpen(pose(50, 2, 2, 0));
    ASSERT_EQ(store.poses(1).size(), 1u) << "a new revision empties the queue, so an older key is accepted";
    // Kind and count differ between neighbours, so none of the 64 records is skipped as a repeat.
    // With key 50 that makes 65, and key 50 is the one dropped.
    for(uint64_t i = 0; i < 64; ++i)
        store.onOpen(pose(100 + i, 2, uint8_t(i % 4), uint8_t(1 + i % 2)));
    ASSERT_EQ(store.poses(1).size(), 64u);
    EXPECT_EQ(store.poses(1).front().key, 100u) << "the 65th record dropped the oldest";

    const ArenaNet::TrackOpen* at = store.poseAt(1, 7, 2, 120);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->key, 120u);
    EXPECT_EQ(store.poseAt(1, 7, 2, 99), nullptr);
    EXPECT_EQ(store.poseAt(1, 7, 1, 1000), nullptr) << "another revision never applies";
    EXPECT_TRUE(store.poses(5).empty());
}

TEST(ArenaTrackStore, SegmentsAndTheirChecks)
{
    ArenaTrackStore store;
    const ArenaNet::TrackSample open = opening(1);
    store.onSample(continuation(open, 1, 1100));
    EXPECT_TRUE(store.tracks().empty()) << "progress without a track is ignored";
    store.onSample(open);
    store.onSample(continuation(open, 1, 1100));
    EXPECT_THROW(store.onSample(continuation(open, 3, 1200)), ArenaNet::ProtocolError) << "sequence skips";
    EXPECT_THROW(store.onSample(continuation(open, 2, 1099)), ArenaNet::ProtocolError)
        << "older than the newest segment";
    // Sequence and time are right here, which leaves the revision, 4 against the track's 3, as the
    // reason for the error.
    ArenaNet::TrackSample foreign = continuation(open, 2, 1200);
    foreign.revision = 4;
    EXPECT_THROW(store.onSample(foreign), ArenaNet::ProtocolError);
    store.onSample(open);
    EXPECT_EQ(store.tracks().at(1).segments.size(), 2u) << "a second opening is ignored";
    store.onSample(ending(open, 1300));
    EXPECT_TRUE(store.tracks().at(1).finished);
    store.onSample(continuation(open, 2, 1400));
    EXPECT_EQ(store.tracks().at(1).segments.size(), 2u) << "a finished track takes nothing more";

    ArenaNet::TrackSample longOne = opening(2);
    store.onSample(longOne);
    // The opening is segment 0 and these are 1 to 4095, which fills the track. Number 4096 at 5200
    // is in order and before the end at 6000, so only the limit can refuse it.
    for(uint32_t i = 1; i < 4096; ++i)
        store.onSample(continuation(longOne, i, 1000 + i));
    EXPECT_EQ(store.tracks().at(2).segments.size(), 4096u);
    EXPECT_THROW(store.onSample(continuation(longOne, 4096, 5200)), ArenaNet::ProtocolError);
}

TEST(ArenaTrackStore, ListsProveTheExtrapolatedPositions)
{
    ArenaTrackStore store;
    const ArenaNet::TrackSample open = opening(1);
    store.onSample(open);
    store.onSample(continuation(open, 1, 2000));
    struct Row
    {
        const char* name;
        uint64_t timeMs;
        double x, y;
        bool ok;
    };
    // The continuation at 2000 restarts from x = 500 with vx -30, so 3000 gives 470. The first
    // segment no longer counts from there on.
    const Row rows[] = {
        {"on the first segment", 1500, 115.0, 195.0, true}, {"on the continuation", 3000, 470.0, 0.0, true},
        {"1e-5 away", 1500, 115.00001, 195.0, false},       {"before the track", 999, 100.0, 200.0, false},
        {"after its end", 6001, 470.0, 0.0, false},
    };
    for(const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ArenaNet::TrackList list{r.timeMs, {{1, r.x, r.y}}};
        if(r.ok)
            EXPECT_NO_THROW(store.onList(list));
        else
            EXPECT_THROW(store.onList(list), ArenaNet::ProtocolError);
    }
    EXPECT_THROW(store.onList(ArenaNet::TrackList{1500, {{9, 0, 0}}}), ArenaNet::ProtocolError) << "unknown track";
}

TEST(ArenaTrackStore, OpeningPrunesFinishedTracksAndCapsTheCount)
{
    ArenaTrackStore store;
    for(uint64_t key = 1; key <= 600; ++key) {
        store.onSample(opening(key, 1000));
        // Keys 1 to 100 end at 1000, 101 to 300 at 5000, and the rest stay open. An opening at
        // 4001 drops the first group only: 600 - 100 + 1 = 501.
        if(key <= 300)
            store.onSample(ending(opening(key, 1000), key <= 100 ? 1000 : 5000));
    }
    store.onSample(opening(1000, 4001));
    EXPECT_EQ(store.tracks().size(), 501u) << "tracks closed more than 2000 ms before the start are gone";

    ArenaTrackStore full;
    // None of these tracks is finished, so pruning cannot make room for one more.
    for(uint64_t key = 1; key <= 2048; ++key)
        full.onSample(opening(key, 1000));
    EXPECT_THROW(full.onSample(opening(5000, 1000)), ArenaNet::ProtocolError);

    ArenaTrackStore early;
    for(uint64_t key = 1; key <= 600; ++key) {
        early.onSample(opening(key, 5000));
        early.onSample(ending(opening(key, 5000), 5000));
    }
    // Subtracting 2000 from an unsigned start of 0 would wrap to a huge limit, and all 600
    // finished tracks would look old enough to drop.
    early.onSample(opening(9999, 0));
    EXPECT_EQ(early.tracks().size(), 601u) << "a start near 0 drops nothing (no wrap-around)";
}
