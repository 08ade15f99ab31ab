/*
 * Checks how a map tile orders and limits its stack of things, answers queries about it and draws
 * it. The tests put fake things, creatures and effects on a tile and read the outcome from the
 * stack written as text, from the query results, or from the entries left in g_journal and the
 * recording painter. The journal is shared, so a test that compares it first calls take to drop
 * what its own setup logged. Most of the stack rules are tried on a tile made directly, while
 * tests that involve neighbours, floors or drawing take their tiles from g_map.
 */
#include <gtest/gtest.h>

#include "mapfixture.h"

#include <client/map/tileluafunctions.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>
#include <tests/support/recordingpainter.h>

using namespace test;

namespace {

class TileTest : public MapTest
{
protected:
    // Writes the stack from the bottom up, separated by spaces. The casts are unchecked: a
    // creature must be a TestCreature, and anything that is neither creature nor item must be a
    // TestThing. Real items have no test name and appear by id, such as "item100".
    static std::string stack(const TilePtr& tile)
    {
        std::string text;
        for(const ThingPtr& held : tile->getThings()) {
            text += text.empty() ? "" : " ";
            if(held->isCreature())
                text += static_cast<TestCreature*>(held.get())->name();
            else if(held->isItem())
                text += "item" + std::to_string(held->getId());
            else
                text += static_cast<TestThing*>(held.get())->name();
        }
        return text;
    }

    // Must stay declared before m_tile, whose initialiser reads it; members are initialised in
    // order of declaration.
    const Position m_pos{100, 100, 7};
    TilePtr m_tile{new Tile(m_pos)};
};

} // namespace

TEST_F(TileTest, AutomaticPlacementFollowsThePrioritiesAndTheClientVersion)
{
    struct Case
    {
        int clientVersion;
        int secondStackPos;
        const char* expected;
    };
    // Grounds and borders in arrival order, common items newest first above the creatures.
    const Case cases[] = {
        {860, -1, "ground border c1 c2 B A"},
        {853, -1, "ground border c2 c1 B A"},
        {853, -2, "ground border c1 c2 B A"},
        {860, 255, "ground border c1 c2 B A"},
    };
    for(const Case& c : cases) {
        g_game.setClientVersion(c.clientVersion);
        const TilePtr tile(new Tile(m_pos));
        // The border arrives after A and still goes below it, and B arrives after A and goes in
        // front of it, so the four calls give "ground border B A".
        tile->addThing(thing("ground", Ground), -1);
        tile->addThing(thing("A", Common), -1);
        tile->addThing(thing("border", Border), -1);
        tile->addThing(thing("B", Common), -1);
        EXPECT_EQ(stack(tile), "ground border B A");
        tile->addThing(creature("c1"), -1);
        EXPECT_EQ(stack(tile), "ground border c1 B A");
        tile->addThing(creature("c2"), c.secondStackPos);
        EXPECT_EQ(stack(tile), c.expected) << c.clientVersion << " " << c.secondStackPos;
    }
}

TEST_F(TileTest, BottomAndTopThingsPileUpInArrivalOrderBetweenBordersAndCreatures)
{
    // The two versions differ in how they order creatures among themselves. With a single creature
    // the stack must come out the same, even though the ground arrives sixth.
    for(const int clientVersion : {853, 860}) {
        SCOPED_TRACE(clientVersion);
        g_game.setClientVersion(clientVersion);
        const TilePtr tile(new Tile(m_pos));
        tile->addThing(thing("top1", Top), -1);
        tile->addThing(thing("A", Common), -1);
        tile->addThing(thing("bottom1", Bottom), -1);
        tile->addThing(creature("c"), -1);
        tile->addThing(thing("top2", Top), -1);
        tile->addThing(thing("ground", Ground), -1);
        tile->addThing(thing("bottom2", Bottom), -1);
        tile->addThing(thing("border", Border), -1);
        EXPECT_EQ(stack(tile), "ground border bottom1 bottom2 top1 top2 c A");
    }
}

TEST_F(TileTest, AGivenStackPosInsertsAtMostAtTheEnd)
{
    m_tile->addThing(thing("ground", Ground), -1);
    // Index 3 lies past the end of a stack of one, so x is appended. Index 0 then puts y below
    // even the ground: a given index overrides the priorities.
    m_tile->addThing(thing("x", Common), 3);
    EXPECT_EQ(stack(m_tile), "ground x");
    m_tile->addThing(thing("y", Common), 0);
    EXPECT_EQ(stack(m_tile), "y ground x");
}

TEST_F(TileTest, TheEleventhThingIsTakenOffWithItsDisappearance)
{
    // One ground and nine tops fill the tile to its limit of ten, so the next thing added makes
    // one drop off.
    m_tile->addThing(thing("ground", Ground), -1);
    for(int i = 0; i < 9; ++i)
        m_tile->addThing(thing("top" + std::to_string(i), Top), -1);
    g_journal.take();

    // A common item goes above the tops, at index 10: it is dropped again at once.
    const TestThingPtr last = thing("last", Common);
    m_tile->addThing(last, -1);
    EXPECT_EQ(m_tile->getThingCount(), 10);
    EXPECT_FALSE(m_tile->hasThing(last));
    // The drop happens inside the addition, before the new thing is announced, so the
    // disappearance is logged first. The appearance still follows, and the thing keeps the
    // position of a tile that no longer holds it.
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear last", "appear last"}));
    EXPECT_EQ(last->getPosition(), m_pos);

    // Placed lower, the new thing pushes the one at index 10 off.
    const TestThingPtr low = thing("low", Border);
    m_tile->addThing(low, -1);
    EXPECT_EQ(m_tile->getThingStackPos(low), 1);
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear top8", "appear low"}));
    EXPECT_EQ(m_tile->getThingCount(), 10);
}

TEST_F(TileTest, RemovalAnswersWhetherTheThingWasThereAndAlwaysRunsTheDisappearance)
{
    const TestThingPtr held = thing("held", Common);
    const TestThingPtr absent = thing("absent", Common);
    m_tile->addThing(held, -1);
    g_journal.take();
    // The absent thing is not in the stack, so the answer is false, yet its disappearance runs and
    // is logged. A null thing gives false and logs nothing.
    EXPECT_FALSE(m_tile->removeThing(absent));
    EXPECT_TRUE(m_tile->removeThing(held));
    EXPECT_FALSE(m_tile->removeThing(nullptr));
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear absent", "disappear held"}));
    EXPECT_TRUE(m_tile->isEmpty());
}

TEST_F(TileTest, LookupsOutsideTheStackGiveNothing)
{
    m_tile->addThing(thing("ground", Ground), -1);
    m_tile->addThing(thing("a", Common), -1);
    for(int i = 0; i < 3; ++i)
        m_tile->addThing(TestEffectPtr(new TestEffect("e" + std::to_string(i), Common, 7 + i)), -1);
    EXPECT_EQ(m_tile->getThing(-1), nullptr);
    // Only the stack is indexed, so index 2 is already outside, while the count of 5 adds the
    // three effects to the two things.
    EXPECT_EQ(m_tile->getThing(2), nullptr);
    EXPECT_EQ(m_tile->getThingStackPos(thing("x", Common)), -1);
    EXPECT_EQ(m_tile->getThingCount(), 5);
    // Effects are looked up by id, not by index: the three have the ids 7, 8 and 9.
    EXPECT_EQ(m_tile->getEffect(8)->getId(), 8u);
    EXPECT_EQ(m_tile->getEffect(20), nullptr);
    EXPECT_FALSE(m_tile->isEmpty());

    // Effects do not count as content, so the tile is empty, but they still have to be drawn and
    // keep the tile from being erased.
    const TilePtr effectsOnly(new Tile(m_pos));
    effectsOnly->addThing(TestEffectPtr(new TestEffect("e")), -1);
    EXPECT_TRUE(effectsOnly->isEmpty());
    EXPECT_TRUE(effectsOnly->isDrawable());
    EXPECT_FALSE(effectsOnly->isErasable());
}

TEST_F(TileTest, TopEffectsGoFirst)
{
    const TestEffectPtr plain(new TestEffect("plain"));
    const TestEffectPtr top(new TestEffect("top", TopEffect, 1));
    m_tile->addThing(plain, -1);
    m_tile->addThing(top, -1);
    EXPECT_EQ(m_tile->getEffect(1), top);
    EXPECT_EQ(top->getPosition(), m_pos);
    // Effects are removed through the same call as things. The second attempt finds nothing and
    // says so.
    EXPECT_TRUE(m_tile->removeThing(plain));
    EXPECT_FALSE(m_tile->removeThing(plain));
}

// The counts are 8-bit: a 256th effect or walker is refused, and a refused effect is not placed.
TEST_F(TileTest, EffectsAndWalkersStopAt255)
{
    // Effects and walkers are counted separately, so one loop can bring both to their limit.
    for(int i = 0; i < 255; ++i) {
        m_tile->addThing(TestEffectPtr(new TestEffect("e")), -1);
        m_tile->addWalkingCreature(creature("w"));
    }
    const TestEffectPtr refused(new TestEffect("refused"));
    m_tile->addThing(refused, -1);
    m_tile->addWalkingCreature(creature("w"));
    EXPECT_EQ(m_tile->getEffectCount(), 255);
    EXPECT_EQ(m_tile->getWalkingCreatures().size(), 255u);
    // The refusal comes before the effect is told its position. A thing dropped from a full stack
    // differs: it gets its position and its appearance.
    EXPECT_EQ(refused->appeared, 0);
    EXPECT_FALSE(refused->getPosition().isValid());
}

TEST_F(TileTest, TopThingQueries)
{
    // A real item, because the tile accepts only an item as its ground. As the only thing on the
    // tile it answers every query.
    const ItemPtr ground = Item::create(Ground);
    m_tile->addThing(ground, -1);
    EXPECT_EQ(m_tile->getTopThing(), ground);
    EXPECT_EQ(m_tile->getTopUseThing(), ground);
    EXPECT_EQ(m_tile->getTopLookThing(), ground);
    EXPECT_EQ(m_tile->getTopMoveThing(), ground);
    EXPECT_EQ(m_tile->getTopMultiUseThing(), ground);
    EXPECT_EQ(m_tile->getGround(), ground);

    const TestCreaturePtr walker = creature("c");
    const TestThingPtr splash = thing("splash", Splash);
    m_tile->addThing(splash, -1);
    m_tile->addThing(walker, -1);
    // The splash is placed like a common item, above the creature. It is the top thing and can be
    // moved, but looking passes over it and finds the creature, and a use passes over both down to
    // the ground.
    EXPECT_EQ(stack(m_tile), "item100 c splash");
    EXPECT_EQ(m_tile->getTopThing(), splash);
    EXPECT_EQ(m_tile->getTopLookThing(), walker);
    // Neither the creature nor the splash is used: the ground is.
    EXPECT_EQ(m_tile->getTopUseThing(), ground);
    EXPECT_EQ(m_tile->getTopMoveThing(), splash);
    EXPECT_EQ(m_tile->getTopMultiUseThing(), walker);

    const TestThingPtr heavy = thing("heavy", Heavy);
    // As the newest common item it goes in front of the splash, giving ground, creature, heavy,
    // splash.
    m_tile->addThing(heavy, -1);
    // The newest common item cannot move: the thing below it moves instead.
    EXPECT_EQ(m_tile->getTopMoveThing(), walker);
    // Put at index 0, below the ground, and still chosen: a thing that forces its use wins
    // wherever it lies.
    const TestThingPtr lever = thing("lever", ForceUse);
    m_tile->addThing(lever, 0);
    EXPECT_EQ(m_tile->getTopUseThing(), lever);
}

TEST_F(TileTest, WalkabilityAndProperties)
{
    // Without a ground the tile cannot be walked on, even when creatures are left out of the
    // check, which is what passing true does.
    EXPECT_FALSE(m_tile->isWalkable(true));
    // A ground that is not an item is no ground.
    m_tile->addThing(thing("ground", Ground), -1);
    EXPECT_FALSE(m_tile->isWalkable(true));
    // 100 is the speed of a tile without a ground item. The real ground item added below has a
    // speed of its own, 150.
    EXPECT_EQ(m_tile->getGroundSpeed(), 100);
    m_tile->clean();
    m_tile->addThing(Item::create(Ground), -1);
    EXPECT_TRUE(m_tile->isWalkable());
    EXPECT_EQ(m_tile->getGroundSpeed(), 150);

    const TestCreaturePtr visitor = creature("c");
    m_tile->addThing(visitor, -1);
    // The creature blocks the tile only while creatures are checked. Once it is passable, it no
    // longer blocks in either mode.
    EXPECT_FALSE(m_tile->isWalkable(false));
    EXPECT_TRUE(m_tile->isWalkable(true));
    visitor->setPassable(true);
    EXPECT_TRUE(m_tile->isWalkable(false));
    // The invisible look hides a monster from the walk check, never a player.
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(13);
    for(const bool player : {false, true}) {
        const TestCreaturePtr unseen = creature("unseen", 0, player);
        unseen->setOutfit(invisible);
        // If the outfit did not count as invisible, the player round would pass without testing
        // the exception.
        ASSERT_TRUE(unseen->isInvisible());
        const TilePtr tile(new Tile(m_pos));
        tile->addThing(Item::create(Ground), -1);
        tile->addThing(unseen, -1);
        EXPECT_EQ(tile->isWalkable(false), !player) << player;
        tile->clean();
    }

    EXPECT_TRUE(m_tile->isPathable());
    EXPECT_TRUE(m_tile->isLookPossible());
    m_tile->addThing(thing("wall", Wall), -1);
    EXPECT_FALSE(m_tile->isWalkable(true));
    EXPECT_FALSE(m_tile->isPathable());
    EXPECT_FALSE(m_tile->isLookPossible());
    EXPECT_TRUE(m_tile->isFullGround());
    EXPECT_TRUE(m_tile->isClickable());
    EXPECT_FALSE(m_tile->mustHookEast());
    m_tile->addThing(thing("hook", HookEast), -1);
    EXPECT_TRUE(m_tile->mustHookEast());
    EXPECT_TRUE(m_tile->blocksUpperFloorsView());

    EXPECT_EQ(TilePtr(new Tile(m_pos))->getGroundSpeed(), 100);
    // The flag alone does not make a house tile; the answer changes once the tile has a house id.
    m_tile->setFlag(TILESTATE_HOUSE);
    EXPECT_FALSE(m_tile->isHouseTile());
    m_tile->setHouseId(3);
    EXPECT_TRUE(m_tile->isHouseTile());
}

TEST_F(TileTest, MinimapColour)
{
    struct Case
    {
        std::vector<uint16> looks;
        uint8 forced;
        int expected;
    };
    // A forced colour other than 0 replaces the computed one, and 255 is the answer when no colour
    // is found, as on the empty tile. In the last row a common thing lies below the ground, and
    // the ground colour is no longer reached.
    const Case cases[] = {
        {{Ground, Border}, 0, 24}, {{Border}, 0, 255}, {{}, 0, 255}, {{Ground}, 9, 9}, {{Common, Ground}, 0, 255},
    };
    for(const Case& c : cases) {
        const TilePtr tile(new Tile(m_pos));
        for(uint16 look : c.looks)
            tile->addThing(thing("t", look), static_cast<int>(tile->getThings().size()));
        tile->overwriteMinimapColor(c.forced);
        EXPECT_EQ(tile->getMinimapColor(), c.expected) << c.looks.size() << " " << int(c.forced);
    }
}

TEST_F(TileTest, TranslucentThingsMarkTheTileBelowOnlyOnTheSurface)
{
    for(int z : {6, 7, 8}) {
        const TilePtr tile = g_map.getOrCreateTile(Position(10, 10, static_cast<int16>(z)));
        const TestThingPtr glass = thing("glass", Translucent);
        tile->addThing(glass, -1);
        const TilePtr below = g_map.getTile(Position(10, 10, static_cast<int16>(z + 1)));
        if(z != 7) {
            EXPECT_TRUE(!below || !below->hasFlag(TILESTATE_TRANSLUECENT_LIGHT)) << z;
            continue;
        }
        // The loop has not made the tile on floor 8 at this point, so adding the translucent thing
        // on floor 7 must have created it. Removing the thing clears the mark again.
        ASSERT_TRUE(below);
        EXPECT_TRUE(below->hasFlag(TILESTATE_TRANSLUECENT_LIGHT));
        tile->removeThing(glass);
        EXPECT_FALSE(below->hasFlag(TILESTATE_TRANSLUECENT_LIGHT));
    }
}

TEST_F(TileTest, TopCreaturePrefersOthersThenWalkersThenNeighboursSteppingIn)
{
    // Must exist before the walk starts, since the progress of a step is measured against the
    // clock.
    ManualClock clock(1000);
    const TilePtr tile = g_map.getOrCreateTile(m_pos);
    tile->addThing(Item::create(Ground), -1);
    EXPECT_EQ(tile->getTopCreature(), nullptr);

    // A neighbour's creature stepping onto this tile counts until three quarters of its step.
    const Position from = m_pos.translated(-1, 0);
    const TestCreaturePtr stepping = creature("stepping");
    g_map.getOrCreateTile(from)->addThing(stepping, -1);
    stepping->walk(from, m_pos);
    // Takes the creature out of the list of walkers, so that only the search among the neighbours
    // can find it.
    stepping->getWalkingTile()->removeWalkingCreature(stepping);
    const int duration = stepping->getStepDuration();
    ASSERT_GT(duration, 0);
    // Six tenths of the step is below the limit of three quarters. Two tenths more make eight
    // tenths, which is past it.
    clock.advance(duration * 6 / 10);
    EXPECT_EQ(tile->getTopCreature(), stepping);
    clock.advance(duration * 2 / 10);
    EXPECT_EQ(tile->getTopCreature(), nullptr);
    // Ends the step so that this creature cannot influence the checks that follow.
    stepping->stopWalk();

    const TestCreaturePtr walker = creature("walker");
    tile->addWalkingCreature(walker);
    EXPECT_EQ(tile->getTopCreature(), walker);
    const TestCreaturePtr me = creature("me", 1, true);
    tile->addThing(me, -1);
    // A creature in the stack comes before one that is only listed as walking, and the walker is
    // still listed here. Among those in the stack, other is then preferred to me.
    EXPECT_EQ(tile->getTopCreature(), me);
    const TestCreaturePtr other = creature("other");
    tile->addThing(other, -1);
    EXPECT_EQ(tile->getTopCreature(), other);
    tile->removeWalkingCreature(walker);
    // Removing a walker that is no longer listed does nothing.
    tile->removeWalkingCreature(walker);
    EXPECT_TRUE(tile->getWalkingCreatures().empty());
}

TEST_F(TileTest, CleanEmptiesTheStackThroughRemoval)
{
    m_tile->addThing(thing("ground", Ground), -1);
    m_tile->addThing(thing("a", Common), -1);
    m_tile->addThing(TestEffectPtr(new TestEffect("e")), -1);
    g_journal.take();
    m_tile->clean();
    // Things leave from the bottom up, each with its disappearance. The effect is untouched: it is
    // the one thing still counted below, while the tile is already empty.
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear ground", "disappear a"}));
    EXPECT_TRUE(m_tile->isEmpty());
    EXPECT_EQ(m_tile->getThingCount(), 1);
}

// A script reached from onDisappear may change the tile while it is cleaned.
TEST_F(TileTest, CleanWalksACopyOfTheStack)
{
    // A thing that adds another one to its tile while it is being removed, which changes the stack
    // in the middle of the cleaning.
    class Spawner : public TestThing
    {
    public:
        Spawner(const TilePtr& tile) : TestThing("spawner", Common), m_tile(tile) {}
        void onDisappear() override
        {
            TestThing::onDisappear();
            // Clearing the member first makes the addition happen once, and it also ends the cycle
            // in which the tile holds this thing and this thing holds the tile.
            if(const TilePtr tile = std::exchange(m_tile, nullptr))
                tile->addThing(thing("late", Common), -1);
        }

    private:
        TilePtr m_tile;
    };
    m_tile->addThing(thing("ground", Ground), -1);
    m_tile->addThing(ThingPtr(new Spawner(m_tile)), -1);
    m_tile->addThing(thing("a", Common), -1);
    m_tile->clean();
    // The late thing is not part of the copy being walked, so it survives. Walking the live stack
    // could skip a or use an invalid iterator.
    EXPECT_EQ(stack(m_tile), "late");
}

TEST_F(TileTest, DrawPassesFollowTheFlags)
{
    RecordingPainter painter;
    const TilePtr tile = g_map.getOrCreateTile(m_pos);
    tile->addThing(thing("ground", Ground), -1);
    tile->addThing(thing("raised", Raised), -1);
    tile->addThing(thing("raised2", Raised), -1);
    tile->addThing(thing("top", Top), -1);
    tile->addThing(creature("c"), -1);
    tile->addThing(TestEffectPtr(new TestEffect("e")), -1);
    // The effect is also given the distance of its tile from this position: 100 - 98 and 100 - 100
    // give the "2,0" expected below.
    g_map.setCentralPosition(Position(98, 100, 7));
    g_journal.take();

    struct Case
    {
        int flags;
        std::vector<std::string> expected;
    };
    // The order of the rows matters, because the elevation built up by the item pass is kept for
    // the creature and effect passes. Items are drawn oldest first: raised at 0, then raised2
    // shifted by 16. Things on top have a pass of their own and ignore the elevation.
    const Case cases[] = {
        {Qzc::DrawGround, {"draw ground 0,0"}},
        {Qzc::DrawItems, {"draw raised 0,0", "draw raised2 -16,-16"}},
        // Two items of 16 give an elevation capped at 24.
        {Qzc::DrawCreatures, {"draw c -24,-24"}},
        {Qzc::DrawEffects, {"effect e -24,-24 2,0"}},
        {Qzc::DrawOnTop, {"draw top 0,0"}},
    };
    for(const Case& c : cases) {
        tile->draw(Point(0, 0), 1.0f, c.flags);
        EXPECT_EQ(g_journal.take(), c.expected) << c.flags;
    }
    EXPECT_EQ(tile->getDrawElevation(), 24);
    // The ground pass starts a new round and sets the elevation back to 0.
    tile->draw(Point(0, 0), 1.0f, Qzc::DrawGround);
    EXPECT_EQ(tile->getDrawElevation(), 0);
}

TEST_F(TileTest, GroundsTakeTheZoneColourAndTheSelectionTint)
{
    RecordingPainter painter;
    const TilePtr tile = g_map.getOrCreateTile(m_pos);
    tile->addThing(thing("ground", Ground), -1);
    // The tile lies in two zones but only one is shown, so the colour must come from that one.
    tile->setFlag(TILESTATE_PROTECTIONZONE | TILESTATE_NOLOGOUT);
    g_map.setShowZone(TILESTATE_NOLOGOUT, true);
    g_map.setZoneColor(TILESTATE_NOLOGOUT, Color(255, 0, 0, 255));
    g_map.setZoneOpacity(0.5f);
    painter.take();
    tile->draw(Point(0, 0), 1.0f, Qzc::DrawGround);
    // The opacity and the colour are set before the ground and put back to 1 and white afterwards,
    // so the zone does not tint what is drawn next.
    EXPECT_EQ(painter.take(),
              (std::vector<std::string>{"setOpacity 0.5", "setColor #ff0000ff", "setOpacity 1", "setColor #ffffffff"}));
    // The colour and the opacity back as other tests of the program find them (an unset
    // colour reads as transparent).
    g_map.setZoneColor(TILESTATE_NOLOGOUT, Color(0, 0, 0, 0));
    g_map.setZoneOpacity(1.0f);
    // With zones off, the only colour change left for the next draw is the tint of the selection.
    g_map.setShowZones(false);
    tile->select();
    tile->draw(Point(0, 0), 1.0f, Qzc::DrawGround);
    EXPECT_EQ(painter.take(), (std::vector<std::string>{"setColor #00ffffff", "setColor #ffffffff"}));
}

TEST_F(TileTest, WalkersAreDrawnByTheTileTheyEnterAndCorpsesRepaintNeighbours)
{
    ManualClock clock(1000);
    RecordingPainter painter;
    const Position from = m_pos.translated(-1, 0);
    const TestCreaturePtr walker = creature("walker");
    g_map.getOrCreateTile(from)->addThing(walker, -1);
    const TilePtr tile = g_map.getOrCreateTile(m_pos);
    tile->addThing(Item::create(Ground), -1);
    // The walker steps east; the tile it enters draws it, offset back to where it stands.
    walker->walk(from, m_pos);
    // Moves the walker by hand from the tile it was listed on to the one it enters, so that the
    // tile drawn below finds it among its walkers.
    walker->getWalkingTile()->removeWalkingCreature(walker);
    tile->addWalkingCreature(walker);
    g_journal.take();
    tile->draw(Point(100, 100), 1.0f, Qzc::DrawCreatures | Qzc::DrawAnimations);
    // The clock has not moved, so the walker still stands a full tile of 32 to the west: 100 - 32
    // = 68.
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"draw walker 68,100"}));
    // The tile whose stack holds it does not draw it while animating, but does without.
    g_map.getTile(from)->draw(Point(0, 0), 1.0f, Qzc::DrawCreatures | Qzc::DrawAnimations);
    EXPECT_TRUE(g_journal.take().empty());
    g_map.getTile(from)->draw(Point(0, 0), 1.0f, Qzc::DrawCreatures);
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"draw walker 0,0"}));
    walker->stopWalk();

    // A 2 x 2 corpse repaints what stands on the tiles it covers, here the walker's.
    tile->addThing(thing("corpse", Corpse), -1);
    g_journal.take();
    // Animations are left out, so the walker is drawn from the stack of its own tile, again at 68.
    // The corpse comes first and the creature is painted over it.
    tile->draw(Point(100, 100), 1.0f, Qzc::DrawItems | Qzc::DrawCreatures);
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"draw corpse 100,100", "draw walker 68,100"}));
}

TEST_F(TileTest, LuaClass)
{
    registerTileLuaFunctions();
    g_lua.pushObject(m_tile);
    g_lua.setGlobal("tile");
    // Setting 5 gives 4 + 1, removing 1 leaves 4, and adding 64 gives the 68 expected below.
    runLua("tile:setFlags(5) tile:remFlag(1) tile:setFlag(64) tile:select()");
    EXPECT_EQ(evalLua("tile:getFlags()"), "68");
    EXPECT_EQ(evalLua("tile:hasFlag(64)"), "true");
    EXPECT_EQ(evalLua("tile:isSelected()"), "true");
    EXPECT_EQ(evalLua("tile:getPosition().x"), "100");
    EXPECT_EQ(evalLua("tile:isEmpty()"), "true");
    EXPECT_EQ(evalLua("tile:getThingCount()"), "0");
    // Clears the global so that the Lua state does not keep the tile after the test.
    g_lua.pushNil();
    g_lua.setGlobal("tile");
}
