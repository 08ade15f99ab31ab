/*
 * Checks how samples of the two arena players turn into creatures on the game map. The tests hand
 * samples to updateActorPoses, or a snapshot to render, and read the creature back through actor.
 * Each batch of samples states the whole set of actors, so a slot left out of it is removed. What
 * a move becomes (a walk, a jump or free motion) depends on the batch before it through the life
 * flag, the stream and the revision, so the order of the calls is part of each test.
 */
#include "arenaworldtest.h"

#include <client/objects/localplayer.h>

namespace {

class ArenaActorsTest : public ArenaWorldTest
{
protected:
    // Creature ids are a fixed base plus the slot. The result is null once the slot has left the
    // map, which the tests use to check a removal.
    static CreaturePtr actor(uint32_t slot) { return g_map.getCreatureById(ArenaClient::kCreatureIdBase + slot); }

    // The dead rival placed at (1000, 1000) and then one tile east, which it walks.
    static CreaturePtr deadRivalStepsEast()
    {
        // The first sample can only place the creature; a walk needs a second one to compare with
        // it. If no creature was made, the null goes back to the caller, whose ASSERT_TRUE ends
        // the test.
        g_arena->updateActorPoses({sample(2, tileCentre(1000), tileCentre(1000), false)}, 0);
        const CreaturePtr creature = actor(2);
        if(creature)
            g_arena->updateActorPoses({sample(2, tileCentre(1001), tileCentre(1000), false)}, 10);
        return creature;
    }
};

} // namespace

TEST_F(ArenaActorsTest, TheFirstSampleMakesPlacesAndCentresTheActor)
{
    ArenaClient& arena = *g_arena;
    // 2048 units are a quarter of a tile, so a tile is 8192 units wide. A quarter of its 32 pixels
    // is the offset of 8 expected below.
    ArenaActorSample local = sample(1, tileCentre(1000) + 2048, tileCentre(1001));
    local.state.speed = 0;
    arena.updateActorPoses({local, sample(2, tileCentre(1005), tileCentre(1001), false)}, 0);
    const CreaturePtr one = actor(1);
    const CreaturePtr two = actor(2);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_TRUE(one->isLocalPlayer());
    EXPECT_TRUE(two->isPlayer());
    EXPECT_FALSE(two->isLocalPlayer());
    EXPECT_EQ(one->getName(), "Hero");
    EXPECT_EQ(two->getName(), "Rival");
    EXPECT_EQ(one->getOutfit().getId(), 250);
    EXPECT_EQ(one->getPosition(), Position(1000, 1001, 7));
    // The map centres on slot 1, the local player, although the rival is sampled after it.
    EXPECT_EQ(g_map.getCentralPosition(), Position(1000, 1001, 7));
    // A speed of 0 still walks at 1; the live one moves freely, a quarter tile east of the centre.
    EXPECT_EQ(one->getSpeed(), 1);
    EXPECT_TRUE(one->isFreeMotion());
    EXPECT_FLOAT_EQ(one->getFreeMotionOffset().x, 8.0f);
    EXPECT_FALSE(two->isFreeMotion());
    EXPECT_TRUE(arena.actors.at(1).placed);

    // In free motion the pose timeline sets the direction, not the step east.
    arena.updateActorPoses({sample(1, tileCentre(1000) + 3000, tileCentre(1001))}, 10);
    EXPECT_TRUE(one->isFreeMotionAnimating());
    EXPECT_EQ(one->getDirection(), Qzc::South) << "the pose timeline has no record, so it faces south";
    EXPECT_FALSE(actor(2)) << "a slot missing from the samples leaves the map";
    EXPECT_EQ(arena.actors.count(2), 0u);

    // The same creature for the same stream.
    arena.updateActorPoses({sample(1, tileCentre(1002), tileCentre(1001), true, 2)}, 20);
    // The creature survives both the revision change from 1 to 2 and the jump of two tiles.
    EXPECT_EQ(actor(1), one);
    EXPECT_EQ(one->getPosition(), Position(1002, 1001, 7));
    // A new stream makes a new creature.
    arena.updateActorPoses({sample(1, tileCentre(1002), tileCentre(1001), true, 2, 11)}, 30);
    // The variable still holds the old creature, so the new one cannot get the same address and
    // pass for it.
    EXPECT_NE(actor(1), one);
}

TEST_F(ArenaActorsTest, ADeadPlayerWalksOneStepAndJumpsFurther)
{
    ArenaClient& arena = *g_arena;
    const CreaturePtr creature = deadRivalStepsEast();
    ASSERT_TRUE(creature);
    EXPECT_TRUE(creature->isWalking());
    EXPECT_EQ(creature->getDirection(), Qzc::East);
    // Without this, the check after the jump could not tell a leftover walk from a new one. The
    // jump is two tiles, 1001 to 1003.
    creature->stopWalk();
    arena.updateActorPoses({sample(2, tileCentre(1003), tileCentre(1000), false)}, 20);
    EXPECT_FALSE(creature->isWalking());
    EXPECT_EQ(creature->getPosition(), Position(1003, 1000, 7));
}

TEST_F(ArenaActorsTest, ANewRevisionOrALifeChangeStartsTheActorAfresh)
{
    ArenaClient& arena = *g_arena;
    const CreaturePtr creature = deadRivalStepsEast();
    ASSERT_TRUE(creature);
    ASSERT_TRUE(creature->isWalking());
    // A new revision on the same tile ends the walk under way.
    arena.updateActorPoses({sample(2, tileCentre(1001), tileCentre(1000), false, 2)}, 20);
    EXPECT_FALSE(creature->isWalking());
    // A step that comes with a new revision is a placement, not a walk.
    arena.updateActorPoses({sample(2, tileCentre(1002), tileCentre(1000), false, 3)}, 30);
    // The same step under an unchanged revision does walk in deadRivalStepsEast, so the change
    // from 2 to 3 makes the difference.
    EXPECT_FALSE(creature->isWalking());
    EXPECT_EQ(creature->getPosition(), Position(1002, 1000, 7));

    // Alive again: free motion, and a move under a new revision does not count as moving.
    arena.updateActorPoses({sample(2, tileCentre(1002), tileCentre(1000), true, 3)}, 40);
    // Tile and revision are as before, so the life flag alone switches free motion on.
    ASSERT_TRUE(creature->isFreeMotion());
    arena.updateActorPoses({sample(2, tileCentre(1002) + 3000, tileCentre(1000), true, 4)}, 50);
    EXPECT_TRUE(creature->isFreeMotion());
    // In the first test a shift inside the tile under an unchanged revision does animate.
    EXPECT_FALSE(creature->isFreeMotionAnimating());
    // Dying ends the free motion.
    arena.updateActorPoses({sample(2, tileCentre(1002) + 3000, tileCentre(1000), false, 4)}, 60);
    EXPECT_FALSE(creature->isFreeMotion());
}

TEST_F(ArenaActorsTest, RemovingTheActorsEmptiesTheMapAndTheTracks)
{
    ArenaClient& arena = *g_arena;
    arena.updateActorPoses(
        {sample(1, tileCentre(1000), tileCentre(1000)), sample(2, tileCentre(1002), tileCentre(1000))}, 0);
    ArenaNet::TrackOpen pose;
    pose.key = 1;
    pose.slot = 1;
    pose.streamId = 10;
    pose.revision = 1;
    // The track is opened apart from the samples, so removeActors has to clear the pose timeline
    // as well as the creatures.
    arena.tracks.onOpen(pose);
    arena.removeActors();
    EXPECT_FALSE(actor(1));
    EXPECT_FALSE(actor(2));
    EXPECT_TRUE(arena.actors.empty());
    EXPECT_TRUE(arena.tracks.poses(1).empty());
}

TEST_F(ArenaActorsTest, HealthBarsFollowTheMatchStateWithACapOfAtLeastTwo)
{
    ArenaClient& arena = *g_arena;
    arena.inMatch = true;
    arena.snapshots.reset(1, 10);
    ArenaNet::Snapshot snapshot;
    snapshot.seq = 1;
    snapshot.serverTimeMs = 1000;
    for(uint32_t slot : {1u, 2u}) {
        // The sample only supplies a filled-in player; its coordinates are replaced so that slots
        // 1 and 2 stand on tiles 1001 and 1002.
        ArenaNet::SnapshotPlayer player = sample(slot, 0, 0).state;
        player.x = static_cast<uint32_t>(tileCentre(1000 + slot));
        player.y = static_cast<uint32_t>(tileCentre(1000));
        snapshot.players.push_back(player);
    }
    ASSERT_TRUE(arena.snapshots.push(snapshot, 0));
    ArenaNet::MatchPlayer one;
    one.slot = 1;
    one.alive = true;
    one.hp = 1;
    one.hpCap = 200;
    ArenaNet::MatchPlayer two;
    two.slot = 2;
    two.alive = false;
    arena.lastMatchState.players = {one, two};
    m_clock->advance(200);
    arena.render();
    // Stops here on a failed render, before actor(1) is dereferenced.
    ASSERT_FALSE(arena.failedUntilLogout);
    EXPECT_EQ(arena.renderStage, "native-hud");
    // 1 of 200 is half a percent, yet the bar shows 1 and so is not empty while a hit point is
    // left.
    EXPECT_EQ(actor(1)->getHealthPercent(), 1);
    EXPECT_EQ(actor(2)->getHealthPercent(), 100);
    // A cap below 2 counts as 2.
    arena.lastMatchState.players[0].hp = 1;
    arena.lastMatchState.players[0].hpCap = 0;
    arena.render();
    // 1 of 2 is 50 percent; a cap of 0 taken as it stands would be a division by zero.
    EXPECT_EQ(actor(1)->getHealthPercent(), 50);
    EXPECT_EQ(m_painter.getColor(), Color::white);
    EXPECT_EQ(m_painter.getOpacity(), 1.0f);
}

TEST_F(ArenaActorsTest, WithoutLookType250TheFirstActorFailsTheArena)
{
    // The actors wear outfit 250, as the first test checks, and these appearances do not have it.
    ASSERT_TRUE(loadAppearances(249));
    try {
        g_arena->updateActorPoses({sample(1, tileCentre(1000), tileCentre(1001))}, 0);
        // Reached only if nothing was thrown. The catch is written out so that the message can be
        // compared too.
        ADD_FAILURE() << "no failure";
    } catch(const ArenaNet::NetworkError& e) {
        EXPECT_STREQ(e.what(), "ZAZ Arena client failure");
    }
    EXPECT_FALSE(actor(1));
}
