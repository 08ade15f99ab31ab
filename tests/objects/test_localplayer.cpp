#include <gtest/gtest.h>

#include <client/map/map.h>
#include <client/objects/localplayer.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/placeholders/placeholdergameactions.h>
#include <tests/objects/creaturefixture.h>

using test::CreatureTest;
namespace actions = PlaceholderGameActions;

namespace {

const Position kFrom(100, 100, 7);
const Position kEast(101, 100, 7);

std::vector<Qzc::Direction> steps(size_t count, Qzc::Direction direction)
{
    return std::vector<Qzc::Direction>(count, direction);
}

// The game's local player of speed 200 (steps of 500 ms) standing on kFrom, its first step's
// time long past.
class LocalPlayerTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        registerLocalPlayerLuaFunctions();
        actions::reset();
        g_map.resetAwareRange();
        m_player = LocalPlayerPtr(new LocalPlayer);
        m_player->setOutfit(creatureOutfit(kWalker));
        m_player->setPosition(kFrom);
        m_player->onAppear();
        g_game.setLocalPlayer(m_player);
        m_clock.advance(1000);
        ASSERT_EQ(m_player->getStepDuration(), 500);
    }
    void TearDown() override
    {
        // A prediction never answered keeps its step and the step's events going.
        m_player->stopWalk();
        m_player->stopAutoWalk();
        actions::reset();
        g_game.setLocalPlayer(nullptr);
        m_player = nullptr;
        CreatureTest::TearDown();
    }

    // The server moves the player as the game protocol does: a disappearance and an appearance.
    void serverMove(const Position& to)
    {
        m_player->onDisappear();
        m_player->setPosition(to);
        m_player->onAppear();
    }

    static std::string calls()
    {
        std::string text;
        for(const std::string& call : actions::takeCalls())
            text += (text.empty() ? "" : "; ") + call;
        return text;
    }

    LocalPlayerPtr m_player;
};

TEST_F(LocalPlayerTest, SecondPreWalkOnlyMarksItselfUntilTheServerAnswers)
{
    m_player->preWalk(Qzc::East);
    EXPECT_TRUE(m_player->isPreWalking());
    EXPECT_TRUE(m_player->isWalking());
    EXPECT_EQ(m_player->getLastPrewalkDestination(), kEast);
    EXPECT_EQ(m_player->getPosition(), kFrom);
    EXPECT_EQ(m_player->getWalkOffset(), Point(0, 0));
    advanceAndPump(m_clock, 250);
    EXPECT_EQ(m_player->getWalkOffset(), Point(16, 0)); // away from the tile it stands on

    m_player->preWalk(Qzc::South);
    EXPECT_TRUE(m_player->isSecondPreWalk());
    EXPECT_EQ(m_player->getLastPrewalkDestination(), kEast);
    EXPECT_EQ(m_player->getDirection(), Qzc::East);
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

TEST_F(LocalPlayerTest, ConfirmationKeepsThePredictedStepAndRestartsAnother)
{
    m_player->preWalk(Qzc::East);
    advanceAndPump(m_clock, 200);
    m_player->walk(kFrom, kEast);
    EXPECT_TRUE(m_player->isWalking());
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 200);
    EXPECT_FALSE(m_player->isServerWalking());
    advanceAndPump(m_clock, 300);
    EXPECT_FALSE(m_player->isWalking());

    m_player->setPosition(kEast);
    m_player->preWalk(Qzc::East);
    advanceAndPump(m_clock, 200);
    m_player->walk(kEast, kEast.translated(0, 1));
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 0);
    EXPECT_EQ(m_player->getDirection(), Qzc::South);
    EXPECT_EQ(m_player->getLastStepFromPosition(), kEast);
}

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
    EXPECT_EQ(m_player->getIdleMillis(), 100);

    m_player->walk(kFrom, kEast);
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
    m_player->cancelWalk();
    EXPECT_EQ(m_player->getDirection(), Qzc::North);
    EXPECT_EQ(takeEvents(), "onCancelWalk 8");
    EXPECT_EQ(m_player->getIdleMillis(), 0);
    advanceAndPump(m_clock, 249);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
    advanceAndPump(m_clock, 1);
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
}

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
    m_player->setSpeed(0);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
}

TEST_F(LocalPlayerTest, UnansweredPreWalkStopsBlockingAfterTheStepAndASecond)
{
    m_player->preWalk(Qzc::East);
    advanceAndPump(m_clock, 1499);
    EXPECT_FALSE(m_player->canWalk(Qzc::East));
    EXPECT_TRUE(m_player->isPreWalking());
    advanceAndPump(m_clock, 1);
    EXPECT_TRUE(m_player->canWalk(Qzc::East));
}

TEST_F(LocalPlayerTest, AutoWalkToTheOwnTileStopsAndToAnotherFloorFails)
{
    actions::queuePath({steps(3, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(3, 0)));
    EXPECT_TRUE(m_player->isAutoWalking());
    calls();

    EXPECT_TRUE(m_player->autoWalk(kFrom));
    EXPECT_FALSE(m_player->isAutoWalking());
    EXPECT_EQ(calls(), "stop");
    EXPECT_TRUE(m_player->autoWalk(kFrom));
    EXPECT_EQ(calls(), "");

    EXPECT_FALSE(m_player->autoWalk(Position(100, 100, 6)));
    EXPECT_EQ(calls(), "");

    // Only for the game's own player, and while actions are allowed.
    actions::setCanPerformGameAction(false);
    EXPECT_FALSE(m_player->autoWalk(kFrom.translated(3, 0)));
    actions::setCanPerformGameAction(true);
    g_game.setLocalPlayer(nullptr);
    EXPECT_FALSE(m_player->autoWalk(kFrom.translated(3, 0)));
    EXPECT_EQ(calls(), "");
}

TEST_F(LocalPlayerTest, AutoWalkPathsFromTheTwoSearches)
{
    record(m_player, {"onAutoWalkFail"});
    const Position target = kFrom.translated(20, 0);
    const std::string sent127 = "autoWalk" + [] {
        std::string s;
        for(int i = 0; i < 127; ++i)
            s += " 1";
        return s;
    }();
    struct Case
    {
        const char* name;
        std::vector<actions::PathResult> results;
        bool answer;
        std::string calls;
        bool limited;
    };
    const Case cases[] = {
        {"long strict path cut", {{steps(200, Qzc::East), actions::PathFound}}, true, "findPath 0; " + sent127, true},
        {"empty strict path",
         {{{}, actions::PathFound}, {steps(2, Qzc::East), actions::PathFound}},
         true,
         "findPath 0; findPath 1; autoWalk 1 1",
         true},
        {"strict failure",
         {{{}, actions::PathBlocked}, {steps(2, Qzc::East), actions::PathFound}},
         true,
         "findPath 0; findPath 1; autoWalk 1 1",
         false},
        // The wider search's steps stop where the player's sight ends (8 tiles to the left and right).
        {"wide path out of sight",
         {{{}, actions::PathTooComplex}, {steps(10, Qzc::East), actions::PathFound}},
         true,
         "findPath 0; findPath 1; autoWalk 1 1 1 1 1 1 1",
         false},
        {"both fail",
         {{{}, actions::PathBlocked}, {{}, actions::PathTooComplex}},
         false,
         "findPath 0; findPath 1",
         false},
    };
    for(const Case& c : cases) {
        for(const actions::PathResult& result : c.results)
            actions::queuePath(result);
        EXPECT_EQ(m_player->autoWalk(target), c.answer) << c.name;
        EXPECT_EQ(calls(), c.calls) << c.name;
        EXPECT_EQ(m_player->isLimitedPathUsed(), c.limited) << c.name;
        EXPECT_EQ(m_player->isAutoWalking(), c.answer) << c.name;
        m_player->stopAutoWalk();
    }
    EXPECT_EQ(takeEvents(), "onAutoWalkFail 3");

    // A path to a destination already walked to: the strict search only after a strict path.
    actions::queuePath({{}, actions::PathBlocked});
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(target));
    calls();
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    EXPECT_TRUE(m_player->autoWalk(target));
    EXPECT_EQ(calls(), "findPath 1; autoWalk 1 1");
}

TEST_F(LocalPlayerTest, AutoWalkRetriesWhenTheStepMustWait)
{
    m_player->lockWalk(300);
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(2, 0)));
    EXPECT_EQ(calls(), "findPath 0");
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), kFrom.translated(2, 0));
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    advanceAndPump(m_clock, 299);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(calls(), "findPath 0; autoWalk 1 1");

    // A pending prediction: one second past the step's end.
    m_player->preWalk(Qzc::East);
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(2, 0)));
    EXPECT_EQ(calls(), "findPath 0");
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    advanceAndPump(m_clock, 1499);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(calls(), "findPath 0; autoWalk 1 1");
}

TEST_F(LocalPlayerTest, RefusedStepRetriesTheAutoWalkAfterHalfASecond)
{
    actions::queuePath({steps(3, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(kFrom.translated(3, 0)));
    calls();
    m_player->cancelWalk(Qzc::East);
    EXPECT_EQ(calls(), "stop");
    actions::queuePath({steps(3, Qzc::East), actions::PathFound});
    advanceAndPump(m_clock, 499);
    EXPECT_EQ(calls(), "");
    advanceAndPump(m_clock, 1);
    EXPECT_EQ(calls(), "findPath 0; autoWalk 1 1 1");
}

TEST_F(LocalPlayerTest, NextSegmentStartsAtTheLastAutoWalkPosition)
{
    const Position target = kFrom.translated(4, 0);
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(target));
    calls();

    m_player->setPosition(kEast);
    EXPECT_EQ(calls(), "");
    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    m_player->setPosition(kFrom.translated(2, 0));
    EXPECT_EQ(calls(), "findPath 0; autoWalk 1 1");
    EXPECT_EQ(m_player->getLastAutoWalkPosition(), target);

    m_player->setPosition(target);
    EXPECT_FALSE(m_player->isAutoWalking());

    actions::queuePath({steps(2, Qzc::East), actions::PathFound});
    ASSERT_TRUE(m_player->autoWalk(target.translated(2, 0)));
    m_player->setPosition(Position(target.x, target.y, 6));
    EXPECT_FALSE(m_player->isAutoWalking());
}

TEST_F(LocalPlayerTest, StepAcrossFloorsContinuesTheRequestedStep)
{
    m_player->setLastWalkRequest(Qzc::North);
    advanceAndPump(m_clock, 300);
    serverMove(Position(100, 99, 6));
    EXPECT_TRUE(m_player->isWalking());
    EXPECT_EQ(m_player->getWalkTicksElapsed(), 300);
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
    EXPECT_TRUE(m_player->autoWalk(kFrom.translated(1, 1)));
    EXPECT_EQ(calls(), "walk 5");
    actions::setWalkAnswer(false);
    EXPECT_FALSE(m_player->autoWalk(kFrom));
    EXPECT_EQ(calls(), "walk 1");
    EXPECT_FALSE(m_player->isAutoWalking());
}

TEST_F(LocalPlayerTest, SightReachesBelowTheAwareRange)
{
    g_map.resetAwareRange(); // 8 to the left, 6 to the top
    EXPECT_TRUE(m_player->hasSight(kFrom.translated(7, -5)));
    EXPECT_FALSE(m_player->hasSight(kFrom.translated(8, 0)));
    EXPECT_FALSE(m_player->hasSight(kFrom.translated(0, -6)));
    EXPECT_FALSE(m_player->hasSight(Position(100, 100, 6)));
}

} // namespace
