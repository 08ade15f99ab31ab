/*
 * Checks the client's store of ability visuals: which chain steps are let in, how chain and
 * projectile samples become paths, and when entries are dropped. A chain step passes
 * admitChainStep before applyChainStep, while projectiles go straight into the same chainEvents
 * table under keys of their own. Times arrive on the server clock and are turned into frame time
 * through clockOffset, so the fixture sets that offset before each test.
 */
#include <gtest/gtest.h>

#include <client/game/abilitystate.h>

namespace {

// A state whose server clock runs 100000 ms ahead of the frame clock.
class AbilityStateTest : public ::testing::Test
{
protected:
    void SetUp() override { state.clockOffset = 100000; }

    static constexpr double kNow = 5000;
    // kNow plus the offset: 5000 + 100000. It has to change together with either of them.
    static constexpr uint32 kServerNow = 105000;

    // A step in a window of 1000 ms that began 200 ms ago. Coordinates are in 1/256 units, so the
    // default x of 256 is stored as 1.
    ChainStep step(uint32 chainId, uint8 segment, uint8 endFlag, uint32 pointTime, uint32 x = 256, uint32 y = 512)
    {
        return {chainId, segment, endFlag, kServerNow - 200, kServerNow + 800, pointTime, x, y, 7, 3, 5};
    }
    // A step refused by the gate leaves chainEvents untouched, and false tells the test so.
    bool admitAndApply(const ChainStep& s, double now = kNow)
    {
        if(!state.admitChainStep(s.chainId, s.segment, s.endFlag, s.startTime, s.endTime, now))
            return false;
        state.applyChainStep(s, now);
        return true;
    }
    // The chain id fills the upper 32 bits, so chain 9, segment 0 has the key 9 * 2^32 + 1.
    // Projectiles use their bare 32-bit id, which cannot collide with the key of a chain id of 1
    // or more.
    static uint64 chainKey(uint32 chainId, uint8 segment) { return (uint64(chainId) << 32) + segment + 1; }

    void project(uint8 projectileState, uint32 id, double time, double x = 64, double y = 96)
    {
        state.applyProjectilePresentation(projectileState, id, x, y, 7, 10, 20, time, 9, 11, kNow);
    }

    AbilityState state;
};

TEST_F(AbilityStateTest, ServerNowFollowsTheOffsetAndNeverGoesBelowZero)
{
    // 5000.9 + 100000 is cut to 105000. With the offset at -10000 the sum is -5000, which must be
    // held at 0 because the result is unsigned.
    EXPECT_EQ(state.serverNow(kNow + 0.9), kServerNow);
    state.clockOffset = -10000;
    EXPECT_EQ(state.serverNow(kNow), 0u);
}

TEST_F(AbilityStateTest, ChainGateAdmitsNewSegmentsAndRefusesRepeats)
{
    // The calls below build on one another: the gate of chain 1 remembers its highest segment,
    // whether that is closed, and the start and end that later steps must repeat.
    const uint32 start = kServerNow - 200, end = kServerNow + 800;
    EXPECT_TRUE(state.admitChainStep(1, 0, 0, start, end, kNow));
    EXPECT_TRUE(state.admitChainStep(1, 0, 0, start, end, kNow));      // same running segment again
    EXPECT_TRUE(state.admitChainStep(1, 0, 1, start, end, kNow));      // finishes segment 0
    EXPECT_FALSE(state.admitChainStep(1, 0, 0, start, end, kNow));     // segment 0 is closed
    EXPECT_TRUE(state.admitChainStep(1, 1, 0, start, end, kNow));      // the next segment is new
    EXPECT_FALSE(state.admitChainStep(1, 0, 0, start, end, kNow));     // lower segment
    EXPECT_FALSE(state.admitChainStep(1, 2, 0, start + 1, end, kNow)); // other times
    EXPECT_TRUE(state.admitChainStep(1, 2, 2, start, end, kNow));      // cancels the chain
    EXPECT_FALSE(state.admitChainStep(1, 3, 0, start, end, kNow));
    // An end may lie up to 1000 ms back. With the server at 105000, an end at 104000 is let in and
    // 103999 is not.
    EXPECT_FALSE(state.admitChainStep(2, 0, 0, start, kServerNow - 1001, kNow)); // ended long ago
    EXPECT_TRUE(state.admitChainStep(2, 0, 0, start, kServerNow - 1000, kNow));
}

TEST_F(AbilityStateTest, ChainGateTableIsBoundedAndPrunedByAge)
{
    // Each gate ends right at the current server time, so none is old enough to make room for
    // number 513.
    for(uint32 id = 1; id <= 512; ++id)
        ASSERT_TRUE(state.admitChainStep(id, 0, 0, kServerNow, kServerNow, kNow));
    EXPECT_FALSE(state.admitChainStep(513, 0, 0, kServerNow, kServerNow, kNow));
    // Once the gates' ends lie more than a second back, the next call removes them.
    EXPECT_TRUE(state.admitChainStep(513, 0, 0, kServerNow + 1001, kServerNow + 1001, kNow + 1001));
    EXPECT_EQ(state.chainGates.size(), 1u);
}

TEST_F(AbilityStateTest, ChainStepsBuildThePathInMapPixels)
{
    ASSERT_TRUE(admitAndApply(step(9, 0, 0, kServerNow - 200, 256 * 40, 256 * 50)));
    // A reference into the store, so the checks further down see what later steps did to the same
    // entry.
    const ChainEvent& entry = state.chainEvents.at(chainKey(9, 0));
    EXPECT_TRUE(entry.startFlag);
    // The start at 104800 on the server less the offset of 100000 gives 4800 in frame time.
    EXPECT_DOUBLE_EQ(entry.localStart, kNow - 200);
    EXPECT_DOUBLE_EQ(entry.lifetime, 2000);
    EXPECT_EQ(entry.floor, 7);
    EXPECT_EQ(entry.missileType, 3);
    EXPECT_EQ(entry.effectId, 5);

    admitAndApply(step(9, 0, 0, kServerNow - 100, 256 * 41));
    admitAndApply(step(9, 0, 0, kServerNow - 100, 256 * 42)); // same time: replaces
    admitAndApply(step(9, 0, 0, kServerNow - 150, 256 * 43)); // earlier: ignored
    // Four steps leave two points: the first at 104800 and the one at 104900, where x 42 replaced
    // 41. Path times count from the start, hence 0 and 100.
    ASSERT_EQ(entry.path.size(), 2u);
    EXPECT_DOUBLE_EQ(entry.path[0].time, 0);
    EXPECT_DOUBLE_EQ(entry.path[0].x, 40);
    EXPECT_DOUBLE_EQ(entry.path[0].y, 50);
    EXPECT_DOUBLE_EQ(entry.path[1].time, 100);
    EXPECT_DOUBLE_EQ(entry.path[1].x, 42);
    EXPECT_DOUBLE_EQ(entry.x, 42);

    // The finishing step still adds its own point, at 200 ms.
    admitAndApply(step(9, 0, 1, kServerNow));
    EXPECT_TRUE(entry.finished);
    EXPECT_EQ(entry.path.size(), 3u);
}

TEST_F(AbilityStateTest, TheHundredTwentyNinthChainPointRemovesTheEntry)
{
    // The points must differ in time, or they would replace one another and the limit would not be
    // reached.
    for(uint32 i = 0; i < 128; ++i)
        admitAndApply(step(4, 0, 0, kServerNow - 200 + i));
    ASSERT_EQ(state.chainEvents.at(chainKey(4, 0)).path.size(), 128u);
    // Point 129 removes the whole entry; neither the new point nor the oldest is merely dropped.
    admitAndApply(step(4, 0, 0, kServerNow - 200 + 128));
    EXPECT_FALSE(state.chainEvents.contains(chainKey(4, 0)));
}

TEST_F(AbilityStateTest, OnlyRunningStepsStartChainEntriesAndTheStoreRefusesNewOnesWhenFull)
{
    // The gate admits this step, but with an end flag and no entry to finish it creates nothing.
    admitAndApply(step(5, 0, 1, kServerNow));
    EXPECT_TRUE(state.chainEvents.empty());

    // Filled directly, since the gates have a limit of 512 themselves and would be full as well.
    // Chain 6 then passes the gate and is stopped by the store alone.
    for(uint32 id = 0; id < 512; ++id)
        state.chainEvents[id].key = id;
    admitAndApply(step(6, 0, 0, kServerNow));
    EXPECT_EQ(state.chainEvents.size(), 512u);
}

TEST_F(AbilityStateTest, ProjectileStartUpdateAndEnd)
{
    project(Qzc::ProjectileStart, 7, 0);
    project(Qzc::ProjectileUpdate, 7, 10, 70, 100);
    ChainEvent& entry = state.chainEvents.at(7);
    EXPECT_FALSE(entry.startFlag);
    EXPECT_DOUBLE_EQ(entry.localStart, kNow);
    EXPECT_DOUBLE_EQ(entry.lifetime, 3000);
    EXPECT_DOUBLE_EQ(entry.aimX, 10);
    EXPECT_EQ(entry.missileType, 9);
    EXPECT_DOUBLE_EQ(entry.x, 70);
    EXPECT_EQ(entry.path.size(), 2u);

    // A repeated sample is tolerated at the end. In an update the same repetition erases the
    // entry, as the next test shows.
    project(Qzc::ProjectileEnd, 7, 10, 70, 100); // repeats the last sample: only marks it ended
    EXPECT_TRUE(entry.finished);
    EXPECT_EQ(entry.path.size(), 2u);
    project(Qzc::ProjectileUpdate, 7, 20); // lives again
    EXPECT_FALSE(entry.finished);
    project(Qzc::ProjectileEnd, 7, 30);
    EXPECT_TRUE(entry.finished);
    // One sample each from the start, the updates at 10 and 20, and the end at 30.
    EXPECT_EQ(entry.path.size(), 4u);

    project(Qzc::ProjectileStart, 7, 0); // a new start resets it
    // Looked up afresh, because a restart may replace the object that entry refers to.
    EXPECT_EQ(state.chainEvents.at(7).path.size(), 1u);
    EXPECT_FALSE(state.chainEvents.at(7).finished);

    project(Qzc::ProjectileUpdate, 8, 10); // unknown id: ignored
    project(Qzc::ProjectileClear, 8, 0);
    EXPECT_EQ(state.chainEvents.size(), 1u);
    project(Qzc::ProjectileClear, 7, 0);
    EXPECT_TRUE(state.chainEvents.empty());
}

TEST_F(AbilityStateTest, ProjectileSamplesOutOfOrderOrTooManyEraseIt)
{
    project(Qzc::ProjectileStart, 1, 5);
    // An update has to be later than the last sample; the equal time 5 is enough to erase the
    // projectile.
    project(Qzc::ProjectileUpdate, 1, 5);
    EXPECT_FALSE(state.chainEvents.contains(1));

    project(Qzc::ProjectileStart, 2, 0);
    // The start is the first sample, so 127 updates bring the path to 128.
    for(int i = 1; i < 128; ++i)
        project(Qzc::ProjectileUpdate, 2, i);
    ASSERT_EQ(state.chainEvents.at(2).path.size(), 128u);
    project(Qzc::ProjectileUpdate, 2, 200);
    EXPECT_FALSE(state.chainEvents.contains(2));
}

TEST_F(AbilityStateTest, AProjectileStartWithSixtyFourLiveLeavesItPlusTheChainEntries)
{
    admitAndApply(step(3, 0, 0, kServerNow));
    for(uint32 id = 100; id < 164; ++id)
        project(Qzc::ProjectileStart, id, 0);
    // 64 projectiles and one chain entry. The chain entry does not count towards the projectile
    // limit and survives the clearing below.
    ASSERT_EQ(state.chainEvents.size(), 65u);
    project(Qzc::ProjectileStart, 100, 0); // counts at every start, also for a known id
    EXPECT_EQ(state.chainEvents.size(), 2u);
    EXPECT_TRUE(state.chainEvents.contains(100));
    EXPECT_TRUE(state.chainEvents.contains(chainKey(3, 0)));
}

TEST_F(AbilityStateTest, GroundEffectsAreBounded)
{
    GroundEffect effect;
    // Ids 0 to 511 fill the store. Id 512 is turned away and does not push out an older effect.
    for(uint32 id = 0; id < 513; ++id) {
        effect.presentation.presentationId = id;
        state.addGroundEffect(effect);
    }
    EXPECT_EQ(state.groundEffects.size(), 512u);
    EXPECT_FALSE(state.groundEffects.contains(512));
}

TEST_F(AbilityStateTest, ResetEmptiesStoreAndGates)
{
    admitAndApply(step(3, 0, 0, kServerNow));
    state.session = 4;
    state.clockOffsetValid = true;
    state.reset();
    EXPECT_TRUE(state.chainEvents.empty());
    EXPECT_TRUE(state.chainGates.empty());
    EXPECT_EQ(state.session, 0u);
    EXPECT_FALSE(state.clockOffsetValid);
    // The fixture had set this to 100000, so zero shows that reset cleared it.
    EXPECT_EQ(state.clockOffset, 0);
}

} // namespace
