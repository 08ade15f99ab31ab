/*
 * Covers a creature's steps from start to end: how long they take, how the sprite slides, which
 * tile draws it, and how appearing and disappearing become a walk or a teleport. A step begins
 * with walk(from, to) and then advances through dispatcher events, so the tests move the clock
 * with advanceAndPump and look at the creature in between. Disappearing is also put off to the
 * dispatcher, which makes the moment of pumping matter: calls made before it count as one turn.
 * Ground tiles, speed, server beat and client version together set the duration that most expected
 * numbers derive from.
 */
#include <gtest/gtest.h>

#include <client/objects/monster.h>
#include <client/objects/player.h>
#include <tests/objects/creaturefixture.h>

using test::CreatureTest;

namespace {

const Position kFrom(100, 100, 7);
const Position kEast(101, 100, 7);

// Counts the creatures alive, to see that a released one goes once its events have run.
class CountedMonster : public Monster
{
public:
    // Goes up and down with construction and destruction, so a difference from an earlier reading
    // is the number of these monsters still held somewhere.
    CountedMonster() { ++s_alive; }
    ~CountedMonster() override { --s_alive; }
    static inline int s_alive = 0;
};

// A map view that writes down the tiles the map announces.
class UpdateLog : public MapView
{
public:
    void onTileUpdate(const Position& pos) override { positions.push_back(pos); }
    std::vector<Position> positions;
};

// Lays ground of speed 150 on the nine tiles around kFrom. kEast is at the edge of that square, so
// the tiles further east do not exist; the step duration test relies on this.
class CreatureWalkTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        for(int dx = -1; dx <= 1; ++dx)
            for(int dy = -1; dy <= 1; ++dy)
                groundTile(kFrom.translated(dx, dy), kGround150);
    }

    // A monster of speed 220 standing on kEast.
    CreaturePtr walker(Creature* creature = new Monster)
    {
        // Takes over the raw pointer. The default argument is evaluated at each call, so every
        // walker() gets a monster of its own.
        const CreaturePtr result(creature);
        result->setOutfit(creatureOutfit(kWalker));
        result->setSpeed(220);
        // Only the position is set: the creature is not placed on the map, so tiles know of it
        // only through walking.
        result->setPosition(kEast);
        return result;
    }
};

} // namespace

TEST_F(CreatureWalkTest, StepDurationFollowsGroundVersionAndBeat)
{
    const CreaturePtr monster = walker();
    // 1000 * 150 / 220 = 681.8, cut to 681.
    EXPECT_EQ(monster->getStepDuration(), 681);
    EXPECT_EQ(monster->getStepDuration(true, Qzc::West), 681);

    // The last step's direction counts, not the argument.
    monster->walk(Position(100, 99, 7), kEast);
    // The step from (100,99) to kEast was diagonal and takes three times as long: 3 * 681 = 2043.
    // Passing true leaves that factor out.
    EXPECT_EQ(monster->getStepDuration(), 2043);
    EXPECT_EQ(monster->getStepDuration(false, Qzc::West), 2043);
    EXPECT_EQ(monster->getStepDuration(true), 681);
    g_game.setClientVersion(800);
    // At this version a diagonal step costs twice the time and not three times: 2 * 681 = 1362.
    EXPECT_EQ(monster->getStepDuration(), 1362);
    g_game.setClientVersion(1000);
    g_game.setFeature(Qzc::NewSpeedFormula, false);
    // Here the time is cut to whole beats of 50 ms: 681 holds 13 of them, which makes 650.
    EXPECT_EQ(monster->getStepDuration(true), 650);

    // No tile, ground speed 0.
    EXPECT_EQ(monster->getStepDuration(true, Qzc::SouthEast), 50);
    groundTile(kEast.translated(0, -1), kGround0);
    EXPECT_EQ(monster->getStepDuration(true, Qzc::North), 650);

    // A beat of 0 rounds nothing.
    g_game.setServerBeat(0);
    EXPECT_EQ(monster->getStepDuration(true), 681);
    g_game.setServerBeat(50);

    // A speed of 0 answers 0 and is not divided by.
    monster->setSpeed(0);
    EXPECT_EQ(monster->getStepDuration(), 0);
}

TEST_F(CreatureWalkTest, PlayersIgnoreTheGroundButNotTheBeat)
{
    const CreaturePtr player = walker(new Player);
    // For players the ground counts as 100: 1000 * 100 / 220 = 454. Slower ground under the player
    // changes nothing.
    EXPECT_EQ(player->getStepDuration(), 454);
    groundTile(kEast, kGround300);
    EXPECT_EQ(player->getStepDuration(), 454);
    // 100000 / 5000 = 20 ms, which is raised to one beat of 50.
    player->setSpeed(5000);
    EXPECT_EQ(player->getStepDuration(), 50);
}

TEST_F(CreatureWalkTest, NewSpeedFormula)
{
    const CreaturePtr monster = walker();
    g_game.setFeature(Qzc::NewSpeedFormula, true);
    // Without constants the formula only doubles the speed: 150 * 1000 / 440 = 340.
    EXPECT_EQ(monster->getStepDuration(), 150000 / 440);

    const struct
    {
        // The constants turn the speed into a divisor for 150000: a result of 500 gives 300 ms.
        // Where the formula yields nothing usable the divisor is 1, hence 150000. The last row
        // counts as not set and gives the 340 from above.
        double a, b, c;
        int duration;
    } cases[] = {
        {857.36, 261.29, -4795.01, 300},  // floor(ln(220 + b) * a + c + 0.5) = 500
        {857.36, -440, -4795.01, 150000}, // doubled speed not above -b
        {857.36, -300, -4795.01, 150000}, // ln of a negative number
        {1e300, 261.29, 0, 150000},       // beyond the int range
        {857.36, 261.29, -1e9, 150000},   // below 1
        {-1, 261.29, -4795.01, 340},      // incomplete
    };
    for(const auto& c : cases) {
        monster->setSpeedFormula(c.a, c.b, c.c);
        EXPECT_EQ(monster->getStepDuration(), c.duration) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(CreatureWalkTest, StepEastSlidesTheSpriteAndEnds)
{
    const CreaturePtr monster = walker();
    monster->walk(kFrom, kEast);
    EXPECT_EQ(monster->getDirection(), Qzc::East);
    // The creature already stands on kEast, so the sprite is drawn 32 pixels back, over kFrom, and
    // slides up to 0.
    EXPECT_EQ(monster->getWalkOffset(), Point(-32, 0));
    int lastPixels = 0;
    int lastX = -32;
    for(int t = 1; t <= 681; ++t) {
        advanceAndPump(m_clock, 1);
        if(!monster->isWalking())
            break;
        // Neither the pixels walked nor the offset may go back, or the sprite would jerk.
        EXPECT_GE(monster->getWalkedPixels(), lastPixels) << t;
        EXPECT_GE(monster->getWalkOffset().x, lastX) << t;
        EXPECT_EQ(monster->getWalkOffset().y, 0);
        lastPixels = monster->getWalkedPixels();
        lastX = monster->getWalkOffset().x;
        // Reached only while still walking, so the step has to be over at 681 ms at the latest.
        EXPECT_LT(t, 681);
    }
    EXPECT_FALSE(monster->isWalking());
    EXPECT_EQ(monster->getWalkOffset(), Point(0, 0));
    EXPECT_EQ(monster->getWalkedPixels(), 0);
}

TEST_F(CreatureWalkTest, UpdatesComeOncePerPixel)
{
    const CreaturePtr monster = walker();
    monster->walk(kFrom, kEast);
    int changes = 0;
    Point last = monster->getWalkOffset();
    for(int t = 0; t < 681; ++t) {
        advanceAndPump(m_clock, 1);
        if(monster->getWalkOffset() != last)
            ++changes;
        last = monster->getWalkOffset();
    }
    // From -32 to 0 there are 32 changes. With the clock moving 1 ms at a time, an update that
    // skipped a pixel would lower this count.
    EXPECT_EQ(changes, 32);
}

TEST_F(CreatureWalkTest, DirectionsOfSteps)
{
    const CreaturePtr monster = walker();
    const struct
    {
        // The offset points from the new tile back to the old one, 32 pixels per axis, with y
        // growing to the south. In the first row only the floor changes, and that is treated as a
        // step to the east.
        Position to;
        Qzc::Direction direction;
        Point offset;
    } cases[] = {
        {Position(100, 100, 6), Qzc::East, Point(-32, 0)},
        {Position(100, 99, 7), Qzc::North, Point(0, 32)},
        {Position(101, 99, 7), Qzc::NorthEast, Point(-32, 32)},
        {Position(101, 101, 7), Qzc::SouthEast, Point(-32, -32)},
        {Position(100, 101, 7), Qzc::South, Point(0, -32)},
        {Position(99, 101, 7), Qzc::SouthWest, Point(32, -32)},
        {Position(99, 100, 7), Qzc::West, Point(32, 0)},
        {Position(99, 99, 7), Qzc::NorthWest, Point(32, 32)},
    };
    for(const auto& c : cases) {
        // Each walk starts while the one before is still running and has to replace its direction
        // and offset completely.
        monster->walk(kFrom, c.to);
        EXPECT_EQ(monster->getDirection(), c.direction) << c.to;
        EXPECT_EQ(monster->getWalkOffset(), c.offset) << c.to;
    }
    // Ends the last step of the loop, so that the check below sees only the walk from a tile to
    // itself, which must not begin.
    monster->stopWalk();
    monster->walk(kFrom, kFrom);
    EXPECT_FALSE(monster->isWalking());
}

TEST_F(CreatureWalkTest, TurnWaitsForTheStepToEnd)
{
    const CreaturePtr monster = walker();
    monster->turn(Qzc::North);
    EXPECT_EQ(monster->getDirection(), Qzc::North);
    monster->walk(kFrom, kEast);
    // Held back while the step lasts, as the sprite would otherwise slide east while facing west.
    // 700 ms is past the end at 681.
    monster->turn(Qzc::West);
    EXPECT_EQ(monster->getDirection(), Qzc::East);
    advanceAndPump(m_clock, 700);
    EXPECT_EQ(monster->getDirection(), Qzc::West);
}

TEST_F(CreatureWalkTest, SpeedZeroEndsTheStepAtOnce)
{
    const CreaturePtr monster = walker();
    monster->setSpeed(0);
    monster->walk(kFrom, kEast);
    // The duration is 0, so the step is over inside walk itself, with no event pumped.
    EXPECT_FALSE(monster->isWalking());
}

TEST_F(CreatureWalkTest, WalkFinishEventResetsThePhase)
{
    const CreaturePtr monster = walker();
    // A beat of 1 keeps the duration at exactly 150000 / 1000 = 150 ms.
    g_game.setServerBeat(1);
    monster->setSpeed(1000); // 150 ms: the finish comes after the foot delay of 50 ms
    monster->walk(kFrom, kEast);
    advanceAndPump(m_clock, 145);
    // 32 * 145 / 150 = 30.9, cut to 30.
    EXPECT_EQ(monster->getWalkedPixels(), 30);
    EXPECT_NE(monster->getWalkAnimationPhase(), 0);
    advanceAndPump(m_clock, 5);
    EXPECT_FALSE(monster->isWalking());
    EXPECT_EQ(monster->getWalkAnimationPhase(), 0);

    // A statue has no foot phases.
    monster->setOutfit(creatureOutfit(kStatue));
    monster->walk(kFrom, kEast);
    EXPECT_EQ(monster->getWalkAnimationPhase(), 0);
}

TEST_F(CreatureWalkTest, WalkingTileFollowsTheSprite)
{
    // The tile stepped onto holds nothing, so its update is announced.
    g_map.getTile(kEast)->clean();
    const stdext::shared_object_ptr<UpdateLog> updates(new UpdateLog);
    g_map.addMapView(updates);
    const CreaturePtr monster = walker();
    monster->walk(kFrom, kEast);
    // The sprite is still drawn over kFrom, so that tile draws it although the creature's position
    // is kEast.
    EXPECT_EQ(monster->getWalkingTile(), g_map.getTile(kFrom));
    EXPECT_EQ(g_map.getTile(kFrom)->getWalkingCreatures(), std::vector<CreaturePtr>{monster});
    // 32 * 30 / 681 = 1.4: one pixel walked is enough to hand the sprite to kEast. It must leave
    // the list of kFrom at the same time, or it would be drawn twice.
    advanceAndPump(m_clock, 30);
    EXPECT_EQ(monster->getWalkingTile(), g_map.getTile(kEast));
    EXPECT_TRUE(g_map.getTile(kFrom)->getWalkingCreatures().empty());
    EXPECT_EQ(g_map.getTile(kEast)->getWalkingCreatures(), std::vector<CreaturePtr>{monster});
    // Only the empty tile is announced.
    EXPECT_EQ(updates->positions, std::vector<Position>{kEast});
    g_map.removeMapView(updates);
    advanceAndPump(m_clock, 700);
    EXPECT_FALSE(monster->getWalkingTile());
    EXPECT_TRUE(g_map.getTile(kEast)->getWalkingCreatures().empty());

    // A tile that did not exist is made for the sprite.
    g_map.clean();
    monster->walk(Position(100, 101, 7), kEast);
    EXPECT_TRUE(g_map.getTile(Position(100, 101, 7)));
}

TEST_F(CreatureWalkTest, MoveInOneTurnIsAWalkOrATeleport)
{
    const CreaturePtr monster = walker();
    // Moved before recording starts, so this change is not in the events.
    monster->setPosition(kFrom);
    record(monster, {"onWalk", "onAppear", "onDisappear", "onPositionChange"});
    monster->onAppear();
    EXPECT_FALSE(monster->isRemoved());
    EXPECT_EQ(takeEvents(), "onAppear");

    // The disappearance only waits for the next turn. The onAppear below comes before the
    // dispatcher runs, so the two become one move; pumping in between would make it a real
    // disappearance.
    monster->onDisappear();
    monster->setPosition(kEast);
    monster->setAppearAsWalk(true);
    monster->onAppear();
    pumpDispatcher();
    EXPECT_EQ(takeEvents(), "onPositionChange (101,100,7) (100,100,7); onWalk (100,100,7) (101,100,7)");
    EXPECT_TRUE(monster->isWalking());
    // The flag serves for one appearance only and has to be set again for the next.
    EXPECT_FALSE(monster->getAppearAsWalk());
    EXPECT_FALSE(monster->isRemoved());

    // Without the flag, or further than one tile: a teleport that ends the step.
    for(const Position& to : {kFrom, Position(105, 100, 7)}) {
        monster->onDisappear();
        monster->setPosition(to);
        // kFrom is one tile away but has no flag; (105,100,7) has the flag but is five tiles away.
        // The step begun above is still running in the first round, so it also shows that a
        // teleport ends a walk.
        monster->setAppearAsWalk(to == kFrom ? false : true);
        monster->onAppear();
        pumpDispatcher();
        EXPECT_FALSE(monster->isWalking()) << to;
        EXPECT_FALSE(monster->isRemoved()) << to;
    }
    EXPECT_EQ(takeEvents(), "onPositionChange (100,100,7) (101,100,7); onDisappear; onAppear; "
                            "onPositionChange (105,100,7) (100,100,7); onDisappear; onAppear");
}

TEST_F(CreatureWalkTest, RealDisappearanceRunsOnTheNextTurn)
{
    const CreaturePtr monster = walker();
    monster->onAppear();
    monster->walk(kFrom, kEast);
    record(monster, {"onAppear", "onDisappear", "onPositionChange"});
    monster->onDisappear();
    // Nothing is raised yet, and the last position is kept until the next turn decides whether
    // this was a move.
    EXPECT_EQ(takeEvents(), "");
    EXPECT_EQ(monster->getOldPosition(), kEast);
    pumpDispatcher();
    // The new position is invalid and reaches Lua as nil.
    EXPECT_EQ(takeEvents(), "onDisappear; onPositionChange nil (101,100,7)");
    EXPECT_TRUE(monster->isRemoved());
    EXPECT_FALSE(monster->isWalking());
    EXPECT_FALSE(monster->getOldPosition().isValid());
}

TEST_F(CreatureWalkTest, DeathEndsFreeMotion)
{
    const CreaturePtr monster = walker();
    record(monster, {"onDeath"});
    monster->setFreeMotion(PointF(4, 4), true, Qzc::North);
    monster->setAppearAsWalk(true);
    // Reaching 0 has to clear the free motion, its offset and the pending walk flag together;
    // otherwise a dead creature would still be drawn off its tile.
    monster->setHealthPercent(0);
    EXPECT_FALSE(monster->isFreeMotion());
    EXPECT_FALSE(monster->getAppearAsWalk());
    EXPECT_EQ(monster->getFreeMotionOffset(), PointF(0, 0));
    EXPECT_EQ(takeEvents(), "onDeath");
}

TEST_F(CreatureWalkTest, ReleasedCreatureGoesOnceItsEventsHaveRun)
{
    g_lua.registerClass<CountedMonster, Monster>();
    // Leftovers of earlier work are collected first, so that they do not go during the test and
    // lower the counts.
    g_lua.collectGarbage();
    const int baseline = CountedMonster::s_alive;
    const int liveObjects = g_lua.getLiveObjectCount();
    {
        // This is the only pointer the test holds. When the block ends, the monster lives on
        // through its pending events: step, blinking, fade, jump, square and disappearance.
        const CreaturePtr monster = walker(new CountedMonster);
        monster->onAppear();
        monster->walk(kFrom, kEast);
        monster->setShieldTexture("/shield", true);
        monster->setOutfitColor(Color::red, 1000);
        monster->jump(20, 1000);
        monster->addTimedSquare(5);
        monster->onDisappear();
    }
    EXPECT_EQ(CountedMonster::s_alive, baseline + 1);
    // Longer than the longest of these timers, 1000 ms, so each has run out and let go of the
    // monster.
    advanceAndPump(m_clock, 1500, 10);
    // The events raised on it left Lua references behind as well.
    g_lua.collectGarbage();
    EXPECT_EQ(CountedMonster::s_alive, baseline);
    EXPECT_EQ(g_lua.getLiveObjectCount(), liveObjects);
}
