/*
 * Walks a local player through predicted steps, server answers, refusals and auto walks, and
 * checks both its state and the requests it makes of the game. The fixture puts a recorder in the
 * place of the real player actions, and calls() reads the recorded requests back as text and
 * empties them, so a check covers just what was asked since the previous one. Time moves only when
 * a test advances the clock, and the pump then runs the events that fell due. The waits in the
 * tests are counted from a step of 500 ms, which SetUp asserts.
 */
#include <memory>

#include <gtest/gtest.h>

#include <client/map/map.h>
#include <client/objects/localplayer.h>
#include <client/objects/localplayerluafunctions.h>
#include <tests/objects/creaturefixture.h>
#include <tests/objects/recordedplayeractions.h>

using test::CreatureTest;

namespace {

// The two tiles are neighbours along x, so a step between them is Qzc::East, which the recorded
// requests print as 1.
const Position kFrom(100, 100, 7);
const Position kEast(101, 100, 7);

// The game's local player of speed 200 (steps of 500 ms) standing on kFrom, its first step's
// time long past.
class LocalPlayerTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        registerLocalPlayerLuaFunctions();
        m_actions = std::make_unique<test::RecordedPlayerActions>();
        // The map is global, so a range widened by one test must not reach the sight and path
        // checks of the next.
        g_map.resetAwareRange();
        // The aware area is laid around this position, so the distances to its edge in the tests
        // count from kFrom.
        g_map.setCentralPosition(kFrom);
        m_player = LocalPlayerPtr(new LocalPlayer);
        m_player->setOutfit(creatureOutfit(kWalker));
        m_player->setPosition(kFrom);
        m_player->onAppear();
        // autoWalk refuses any player but the game's own, so this has to be in place before a test
        // asks for a path.
        g_game.setLocalPlayer(m_player);
        m_clock.advance(1000);
        ASSERT_EQ(m_player->getStepDuration(), 500);
    }
    void TearDown() override
    {
        // A prediction never answered keeps its step and the step's events going.
        m_player->stopWalk();
        m_player->stopAutoWalk();
        // The recorder goes after the two stops, so that whatever they request still ends up in
        // it.
        m_actions = nullptr;
        // The game is global and has to let go of the player before the fixture does.
        g_game.setLocalPlayer(nullptr);
        m_player = nullptr;
        CreatureTest::TearDown();
    }

    // The server moves the player as the game protocol does: a disappearance and an appearance.
    void serverMove(const Position& to)
    {
        // The position changes between the two calls, so the appearance already finds the player
        // on its new tile.
        m_player->onDisappear();
        m_player->setPosition(to);
        m_player->onAppear();
    }

    // Ground from the player's tile to dx tiles east of it.
    static void corridor(int dx)
    {
        // Both ends are included: corridor(3) lays four tiles, x 100 to 103.
        for(int x = 0; x <= dx; ++x)
            groundTile(kFrom.translated(x, 0), kGround150);
    }

    // Joins the recorded requests with "; " and takes them from the recorder. A test may therefore
    // call it without using the result, just to discard earlier requests. The text is empty when
    // nothing was asked.
    std::string calls()
    {
        std::string text;
        for(const std::string& call : m_actions->takeCalls())
            text += (text.empty() ? "" : "; ") + call;
        return text;
    }

    LocalPlayerPtr m_player;
    std::unique_ptr<test::RecordedPlayerActions> m_actions;
};

// A prediction changes the drawn offset and the expected destination, while the position stays on
// kFrom until the server moves the player.
TEST_F(LocalPlayerTest, SecondPreWalkOnlyMarksItselfUntilTheServerAnswers)
{
    m_player->preWalk(Qzc::East);
    EXPECT_TRUE(m_player->isPreWalking());
    EXPECT_TRUE(m_player->isWalking());
    EXPECT_EQ(m_player->getLastPrewalkDestination(), kEast);
    EXPECT_EQ(m_player->getPosition(), kFrom);
    EXPECT_EQ(m_player->getWalkOffset(), Point(0, 0));
    // Half of the 500 ms has passed, so the offset is half of a 32 pixel tile.
    advanceAndPump(m_clock, 250);
    EXPECT_EQ(m_player->getWalkOffset(), Point(16, 0)); // away from the tile it stands on

    // The second prediction neither turns the player nor moves the predicted destination; it only
    // sets a flag, which the server's answer clears.
    m_player->preWalk(Qzc::South);
    EXPECT_TRUE(m_player->isSecondPreWalk());
    EXPECT_EQ(m_player->getLastPrewalkDestination(), kEast);
    EXPECT_EQ(m_player->getDirection(), Qzc::East);
    // The waits add up to 500 and then 1100 ms since the first prediction. The step's time is over
    // at 500, yet it goes on blocking, and 1100 is still short of the 1500 ms at which an
    // unanswered prediction gives way.
    for(int t : {250, 600}) {
        advanceAndPump(m_clock, t);
        EXPECT_FALSE(m_player->canWalk(Qzc::East)) << t;
        EXPECT_TRUE(m_player->isWalking());
    }

    m_player->walk(kFrom, kEast);
    EXPECT_FALSE(m_player->isPreWalking());
    EXPECT_FALSE(m_player->isSecondPreWalk());
    EXPECT_TRUE(m_player->isLastPreWalkDone());
    EXPECT_FALSE(m_player->isWalking()); // its time was up
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
}

// An answer equal to the prediction lets the running step go on from where it is; an answer
// leading elsewhere starts a new step from zero.
TEST_F(LocalPlayerTest, ConfirmationKeepsThePredictedStepAndRestartsAnother)
{
    m_player->preWalk(Qzc::East);
    advanceAndPump(m_clock, 200);
    m_player->walk(kFrom, kEast);
    EXPECT_TRUE(m_player->isWalking());
    // The 200 ms walked before the answer still count, which leaves 300 ms of the step. Being the
    // player's own prediction, it does not become a server walk.
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 200);
    EXPECT_FALSE(m_player->isServerWalking());
    advanceAndPump(m_clock, 300);
    EXPECT_FALSE(m_player->isWalking());

    // Placed by hand, since the next prediction has to start from kEast.
    m_player->setPosition(kEast);
    m_player->preWalk(Qzc::East);
    advanceAndPump(m_clock, 200);
    // Predicted to the east but answered to the south, so the elapsed time falls from 200 to 0 and
    // the direction follows the server.
    m_player->walk(kEast, kEast.translated(0, 1));
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 0);
    EXPECT_EQ(m_player->getDirection(), Qzc::South);
    EXPECT_EQ(m_player->getLastStepFromPosition(), kEast);
}

// With no prediction before it, the step counts as the server's. That flag outlives the step: it
// is still set at 599 ms and gone at 600.
TEST_F(LocalPlayerTest, ServerWalkEndsAHundredMillisecondsAfterTheStep)
{
    m_player->walk(kFrom, kEast);
    EXPECT_TRUE(m_player->isServerWalking());
    advanceAndPump(m_clock, 500);
    EXPECT_FALSE(m_player->isWalking());
    EXPECT_TRUE(m_player->isServerWalking());
    advanceAndPump(m_clock, 99);
    EXPECT_TRUE(m_player->isServerWalking());
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(m_player->isServerWalking());
    // Idle time counts from the end of the step at 500 ms, not from the end of the server walk,
    // hence 100.
    EXPECT_EQ(m_player->getIdleMillis(), 100);

    m_player->walk(kFrom, kEast);
    // Stopping by hand clears the flag in the middle of the step, with no wait for the extra 100
    // ms.
    m_player->stopServerWalk();
    EXPECT_FALSE(m_player->isServerWalking());
}

TEST_F(LocalPlayerTest, CancelWalkRefusesStepsForAQuarterSecond)
{
    record(m_player, {"onCancelWalk"});
    m_player->preWalk(Qzc::East);
    m_player->cancelWalk(Qzc::North);
    EXPECT_FALSE(m_player->isWalking());
    EXPECT_FALSE(m_player->isPreWalking());
    EXPECT_TRUE(m_player->isLastPreWalkDone());
    EXPECT_FALSE(m_player->getLastPrewalkDestination().isValid());
    EXPECT_EQ(m_player->getDirection(), Qzc::North);
    EXPECT_EQ(takeEvents(), "onCancelWalk 0");

    // Without a step running.
    advanceAndPump(m_clock, 1000);
    // Called without a direction, it leaves the player facing north and passes 8 to scripts, but
    // idle time and the 250 ms of refused steps start anew.
    m_player->cancelWalk();
    EXPECT_EQ(m_player->getDirection(), Qzc::North);
    EXPECT_EQ(takeEvents(), "onCancelWalk 8");
    EXPECT_EQ(m_player->getIdleMillis(), 0);
    advanceAndPump(m_clock, 249);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
    advanceAndPump(m_clock, 1);
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
}

// A lock can only be extended: the second one would end after 100 ms, sooner than the 300 already
// set, and changes nothing. Unlocking clears the expiration whatever time is left.
TEST_F(LocalPlayerTest, WalkLockKeepsTheLaterExpiration)
{
    m_player->lockWalk(300);
    m_player->lockWalk(100);
    EXPECT_EQ(m_player->getWalkLockExpiration(), m_clock.millis() + 300);
    advanceAndPump(m_clock, 299);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
    m_player->unlockWalk();
    EXPECT_EQ(m_player->getWalkLockExpiration(), 0);
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
    // A speed of 0 forbids steps even with no lock and no prediction pending.
    m_player->setSpeed(0);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
}

TEST_F(LocalPlayerTest, UnansweredPreWalkStopsBlockingAfterTheStepAndASecond)
{
    m_player->preWalk(Qzc::East);
    // The limit is the 500 ms step plus 1000 ms, so steps are still refused at 1499 and allowed at
    // 1500.
    advanceAndPump(m_clock, 1499);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
    EXPECT_TRUE(m_player->isPreWalking());
    advanceAndPump(m_clock, 1);
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
}

TEST_F(LocalPlayerTest, AutoWalkToTheOwnTileStopsAndToAnotherFloorFails)
{
    corridor(3);
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(3, 0)));
    EXPECT_TRUE(m_player->isAutoWalking());
    EXPECT_EQ(calls(), "autoWalk 1 1 1");

    // Asking for the player's own tile counts as success. It sends a stop only if an auto walk is
    // running, so the repeated call sends nothing.
    EXPECT_TRUE(m_player->autoWalk(kFrom));
    EXPECT_FALSE(m_player->isAutoWalking());
    EXPECT_EQ(calls(), "stop");
    EXPECT_TRUE(m_player->autoWalk(kFrom));
    EXPECT_EQ(calls(), "");

    EXPECT_FALSE(m_player->autoWalk(Position(100, 100, 6)));
    EXPECT_EQ(calls(), "");

    // Only for the game's own player, and while actions are allowed.
    m_actions->setCanPerformGameAction(false);
    EXPECT_FALSE(m_player->autoWalk(kFrom.translated(3, 0)));
    m_actions->setCanPerformGameAction(true);
    g_game.setLocalPlayer(nullptr);
    EXPECT_FALSE(m_player->autoWalk(kFrom.translated(3, 0)));
    EXPECT_EQ(calls(), "");
}

TEST_F(LocalPlayerTest, AutoWalkTakesAtMost127DirectionsOfTheStrictPath)
{
    AwareRange range = Map::kDefaultAwareRange;
    // The default range ends 9 tiles to the east; the strict search needs all 200 tiles of the
    // corridor inside the aware area.
    range.right = 250;
    g_map.setAwareRange(range);
    corridor(200);
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(200, 0)));
    std::string sent = "autoWalk";
    for(int i = 0; i < 127; ++i)
        sent += " 1";
    EXPECT_EQ(calls(), sent);
    EXPECT_TRUE(m_player->isLimitedPathUsed());
    // The segment ends where the directions were cut, at x 227, and not at the destination, x 300.
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), kFrom.translated(127, 0));
}

TEST_F(LocalPlayerTest, AutoWalkFallsToTheWiderSearchWithinSight)
{
    record(m_player, {"onAutoWalkFail"});
    // Ground to the aware area's edge (9 tiles east); beyond it the minimap has seen nothing,
    // which only the wider search enters, and only the steps within sight (8 tiles) are taken.
    corridor(9);
    const Position target = kFrom.translated(12, 0);
    EXPECT_TRUE(m_player->autoWalk(target));
    // Seven steps lead to x 107, the farthest tile to the east that hasSight accepts; 108 is
    // already out of sight.
    EXPECT_EQ(calls(), "autoWalk 1 1 1 1 1 1 1");
    // The flag tells which search gave the path: true for the strict one, false for the wider one.
    EXPECT_FALSE(m_player->isLimitedPathUsed());
    EXPECT_EQ(m_player->getAutoWalkDestination(), target);

    // The whole route lies in the aware area now, so the strict search would find it; for the
    // same destination it runs only after a strict path, and the wider one runs again.
    AwareRange range = Map::kDefaultAwareRange;
    range.right = 20;
    g_map.setAwareRange(range);
    for(int dx = 10; dx <= 12; ++dx)
        groundTile(kFrom.translated(dx, 0), kGround150);
    EXPECT_TRUE(m_player->autoWalk(target));
    EXPECT_FALSE(m_player->isLimitedPathUsed());
    EXPECT_EQ(calls(), "autoWalk 1 1 1 1 1 1 1");
    m_player->stopAutoWalk();
    // A new destination, x 111, lets the strict search go first again. Its eleven directions are
    // all sent, because sight shortens only the wider search's path.
    EXPECT_TRUE(m_player->autoWalk(target.translated(-1, 0)));
    EXPECT_TRUE(m_player->isLimitedPathUsed());
    EXPECT_EQ(calls(), "autoWalk 1 1 1 1 1 1 1 1 1 1 1");

    // Both searches fail: the wider search's answer reaches scripts.
    m_player->stopAutoWalk();
    // This tile is inside the aware area but has no ground, so neither search can reach it.
    EXPECT_FALSE(m_player->autoWalk(kFrom.translated(0, 3)));
    EXPECT_FALSE(m_player->isAutoWalking());
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(takeEvents(), "onAutoWalkFail 4");
}

TEST_F(LocalPlayerTest, AutoWalkRetriesWhenTheStepMustWait)
{
    corridor(2);
    m_player->lockWalk(300);
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(2, 0)));
    EXPECT_EQ(calls(), "");
    // The call has succeeded and the segment's end is set although no request went out; the
    // request follows when the lock ends.
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), kFrom.translated(2, 0));
    advanceAndPump(m_clock, 299);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(calls(), "autoWalk 1 1");

    // A pending prediction: one second past the step's end.
    m_player->preWalk(Qzc::East);
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(2, 0)));
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1499);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    // The player has not left kFrom, so the retry sends the same two directions.
    EXPECT_EQ(calls(), "autoWalk 1 1");
}

TEST_F(LocalPlayerTest, RefusedStepRetriesTheAutoWalkAfterHalfASecond)
{
    corridor(3);
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(3, 0)));
    calls();
    // The refusal sends a stop but keeps the destination. The path is asked for again after 500
    // ms, well past the 250 ms in which steps are refused.
    m_player->cancelWalk(Qzc::East);
    EXPECT_EQ(calls(), "stop");
    advanceAndPump(m_clock, 499);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(calls(), "autoWalk 1 1 1");
}

TEST_F(LocalPlayerTest, NextSegmentStartsAtTheLastAutoWalkPosition)
{
    corridor(4);
    const Position target = kFrom.translated(4, 0);
    ASSERT_TRUE(m_player->autoWalk(target));
    EXPECT_EQ(calls(), "autoWalk 1 1 1 1");
    // Tiles inside a segment cause no request. Reaching its end, which here is also the
    // destination, finishes the auto walk.
    m_player->setPosition(kEast);
    m_player->setPosition(target);
    EXPECT_FALSE(m_player->isAutoWalking());
    EXPECT_EQ(calls(), "");

    // Past the aware area's edge only the wider search goes, and its segment ends where the
    // player's sight does.
    m_player->setPosition(kFrom);
    corridor(9);
    const Position far = kFrom.translated(12, 0);
    ASSERT_TRUE(m_player->autoWalk(far));
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), kFrom.translated(7, 0));
    calls();
    m_player->setPosition(kFrom.translated(5, 0));
    EXPECT_EQ(calls(), "");
    m_player->setPosition(kFrom.translated(7, 0));
    // Arriving at the segment's end starts the next one: five steps from x 107 to x 112, which
    // reach the destination.
    EXPECT_EQ(calls(), "autoWalk 1 1 1 1 1");
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), far);

    // Only the floor differs from the last position, and that alone ends the auto walk.
    m_player->setPosition(Position(kFrom.x + 7, kFrom.y, 6));
    EXPECT_FALSE(m_player->isAutoWalking());
}

TEST_F(LocalPlayerTest, StepAcrossFloorsContinuesTheRequestedStep)
{
    m_player->setLastWalkRequest(Qzc::North);
    advanceAndPump(m_clock, 300);
    serverMove(Position(100, 99, 6));
    EXPECT_TRUE(m_player->isWalking());
    // The step counts from the request made 300 ms earlier, so 200 ms of it are left.
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 300);
    // The request is used up, so a later move cannot be taken for the same step.
    EXPECT_EQ(m_player->getLastWalkRequestDirection(), Qzc::InvalidDirection);
    EXPECT_EQ(m_player->getWalkLockExpiration(), 0);
    EXPECT_EQ(m_player->getWalkOffset(), Point(0, 0)); // no offset between floors
    EXPECT_EQ(calls(), "rescheduleHeldWalk");
    advanceAndPump(m_clock, 200);
    EXPECT_FALSE(m_player->isWalking());

    // Only the floor changes: the player just stands.
    m_player->setLastWalkRequest(Qzc::North);
    serverMove(Position(100, 99, 7));
    EXPECT_FALSE(m_player->isWalking());
    EXPECT_EQ(calls(), "rescheduleHeldWalk");

    // A request more than 999 ms old does not count; without a step running it is a teleport.
    m_player->setLastWalkRequest(Qzc::North);
    advanceAndPump(m_clock, 1000);
    serverMove(Position(100, 98, 6));
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(m_player->isWalking());
}

TEST_F(LocalPlayerTest, OldVersionsWalkOneStepToANeighbour)
{
    g_game.setClientVersion(740);
    // At this version autoWalk sends one walk request and returns its answer; one tile east and
    // south is direction 5.
    EXPECT_TRUE(m_player->autoWalk(kFrom.translated(1, 1)));
    EXPECT_EQ(calls(), "walk 5");
    m_actions->setWalkAnswer(false);
    // The player's own tile gets no early stop here: a walk request goes out and its refusal
    // becomes the result.
    EXPECT_FALSE(m_player->autoWalk(kFrom));
    EXPECT_EQ(calls(), "walk 1");
    EXPECT_FALSE(m_player->isAutoWalking());
}

// Sight ends one tile inside the range: of 8 to the left 7 are seen, of 6 to the top 5. Another
// floor is out of sight even at the same x and y.
TEST_F(LocalPlayerTest, SightReachesBelowTheAwareRange)
{
    g_map.resetAwareRange(); // 8 to the left, 6 to the top
    EXPECT_TRUE(m_player->hasSight(kFrom.translated(7, -5)));
    EXPECT_FALSE(m_player->hasSight(kFrom.translated(8, 0)));
    EXPECT_FALSE(m_player->hasSight(kFrom.translated(0, -6)));
    EXPECT_FALSE(m_player->hasSight(Position(100, 100, 6)));
}

TEST_F(LocalPlayerTest, ScriptsWalkThroughTheBoundNames)
{
    corridor(3);
    g_lua.pushObject(m_player);
    g_lua.setGlobal("player");
    test::runLua("player:lockWalk(100)");
    EXPECT_EQ(test::evalLua("player:canWalk(1)"), "false");
    test::runLua("player:unlockWalk()");
    EXPECT_EQ(test::evalLua("player:canWalk(1)"), "true");
    EXPECT_EQ(test::evalLua("player:hasSight({x = 107, y = 100, z = 7})"), "true");
    EXPECT_EQ(test::evalLua("player:hasSight({x = 108, y = 100, z = 7})"), "false");
    EXPECT_EQ(test::evalLua("player:autoWalk({x = 103, y = 100, z = 7})"), "true");
    EXPECT_EQ(test::evalLua("player:isAutoWalking()"), "true");
    EXPECT_EQ(calls(), "autoWalk 1 1 1");
    test::runLua("player:stopAutoWalk()");
    EXPECT_EQ(test::evalLua("player:isAutoWalking()"), "false");
    EXPECT_EQ(test::evalLua("tostring(player:isPreWalking()) .. tostring(player:isServerWalking())"), "falsefalse");
    test::runLua("player:setKnown(true)");
    EXPECT_EQ(test::evalLua("player:isKnown()"), "true");
    // The script state is shared between tests and must not go on naming this player.
    g_lua.pushNil();
    g_lua.setGlobal("player");
}

} // namespace
