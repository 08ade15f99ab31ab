/*
 * Drives the global map through its public calls and checks what it keeps, what it drops and whom
 * it tells. The test views and the test things write into one shared journal, so a test empties it
 * with take() after its setup and then compares the exact order of the entries that follow. Timed
 * behaviour runs on a clock moved by hand, and deferred work runs when the dispatcher is pumped.
 * Map, minimap and journal are globals that outlive a test, so a test that registers views takes
 * them off again and the fixture cleans the minimap at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "mapfixture.h"

#include <client/map/mapluafunctions.h>
#include <client/map/minimap.h>
#include <client/map/tileluafunctions.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

using namespace test;

namespace {

// Writes down the announcements it hears, in one journal with the minimap's.
class FakeView : public MapView
{
public:
    explicit FakeView(std::string name) : m_name(std::move(name)) {}
    // The entry holds the view's name and the square, as in "first tile 10 10 7", so a comparison
    // shows which view was called as well as when.
    void onTileUpdate(const Position& pos) override { g_journal.note(m_name + " tile " + text(pos)); }
    // The position is left out, so the entries prove that the views heard of a new centre and in
    // which order, but not which centre they were given.
    void onMapCenterChange(const Position&) override { g_journal.note(m_name + " centre"); }

private:
    std::string m_name;
};

// Answering true to isMissile() is what lets the map file this thing under its floor, where
// getFloorMissiles() finds it.
class TestMissile : public Double<Thing>
{
public:
    TestMissile() : Double("missile", Common) {}
    bool isMissile() override { return true; }
};

class TestAnimatedText : public Double<AnimatedText>
{
public:
    TestAnimatedText() : Double("text", Common) {}
};

class TestStaticText : public Double<StaticText>
{
public:
    TestStaticText() : Double("speech", Common) {}
};

using TestAnimatedTextPtr = stdext::shared_object_ptr<TestAnimatedText>;
using TestStaticTextPtr = stdext::shared_object_ptr<TestStaticText>;

// A speech text holding one line of the speaker in the mode.
TestStaticTextPtr speech(const std::string& speaker, int mode)
{
    const TestStaticTextPtr text(new TestStaticText);
    // The number is cast to a mode without a check. A text of mode 0 prints a warning as it
    // composes, so tests that use that mode capture standard output first.
    text->addMessage(speaker, Qzc::MessageMode(mode), "hello");
    return text;
}

// Adds to the base fixture what tests of the whole map need: a clean minimap afterwards and a
// short way to get a creature that is both known and standing somewhere.
class MapFixture : public MapTest
{
protected:
    void TearDown() override
    {
        // Changes on the map also mark squares in the minimap. Without this a square seen in one
        // test would still count as seen in the next, and checks for "unseen" would depend on the
        // order of the tests.
        g_minimap.clean();
        MapTest::TearDown();
    }

    // Makes the creature known by its id first and puts it on a tile second, so that
    // getCreatureById() and the tile both lead to it. The returned pointer keeps it alive even
    // after the map has forgotten it.
    static TestCreaturePtr placeCreature(const std::string& name, uint32 id, const Position& pos)
    {
        const TestCreaturePtr placed = creature(name, id);
        g_map.addCreature(placed);
        g_map.addThing(placed, pos);
        return placed;
    }
};

} // namespace

TEST_F(MapFixture, TilesExistOnlyOnTheMap)
{
    // One position for each way of being off the map: x one past the last column 65534, a negative
    // x, and floor 16 below the deepest floor 15. The three calls must answer null and create
    // nothing.
    for(const Position& off : {Position(65535, 0, 7), Position(-1, 0, 7), Position(0, 0, 16)}) {
        EXPECT_EQ(g_map.getTile(off), nullptr) << text(off);
        EXPECT_EQ(g_map.getOrCreateTile(off), nullptr) << text(off);
        EXPECT_EQ(g_map.createTile(off), nullptr) << text(off);
    }
    // The other end of the range: x and y 0 on floor 15 are still on the map. getTile() finds
    // nothing and creates nothing, while getOrCreateTile() creates once and then returns the same
    // tile.
    const Position corner(0, 0, 15);
    EXPECT_EQ(g_map.getTile(corner), nullptr);
    const TilePtr made = g_map.getOrCreateTile(corner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_map.getOrCreateTile(corner), made);
    EXPECT_EQ(made->getPosition(), corner);
    // Unlike getOrCreateTile(), createTile() replaces a tile that is already there. The old one
    // lives on through the pointer held here, so the two addresses are sure to differ.
    const TilePtr fresh = g_map.createTile(corner);
    EXPECT_NE(fresh, made);
    EXPECT_EQ(g_map.getTile(corner), fresh);

    // A block is 32 squares wide and high, and a row holds 65536 / 32 = 2048 blocks. So x 31 and
    // 32 fall into different blocks, x 32 to 63 share key 1, and y 32 starts the next row at key
    // 2048.
    EXPECT_NE(TileBlock::keyOf(Position(31, 31, 7)), TileBlock::keyOf(Position(32, 31, 7)));
    EXPECT_EQ(TileBlock::keyOf(Position(32, 31, 7)), 1u);
    EXPECT_EQ(TileBlock::keyOf(Position(63, 0, 7)), 1u);
    EXPECT_EQ(TileBlock::keyOf(Position(0, 32, 7)), 2048u);
}

TEST_F(MapFixture, AwareAreaAroundTheCentre)
{
    struct Case
    {
        Position centre;
        Position pos;
        bool aware;
    };
    // On the centre's own floor the area reaches 8 squares left, 9 right, 6 up and 7 down: from
    // (100, 100) x 92 to 109 and y 94 to 107. Centre floor 7 takes in the floors above it but not
    // floor 8; centre floor 9 takes in two floors either way. The square over (100, 100, 7) is
    // (101, 101, 6), so (0, 0, 6) would lie over (-1, -1, 7), which is off the map.
    const Case cases[] = {
        {{100, 100, 7}, {92, 94, 7}, true},    {{100, 100, 7}, {109, 107, 7}, true},
        {{100, 100, 7}, {91, 100, 7}, false},  {{100, 100, 7}, {100, 108, 7}, false},
        {{100, 100, 7}, {101, 101, 6}, true},  {{100, 100, 7}, {100, 100, 8}, false},
        {{100, 100, 7}, {107, 107, 0}, true},  {{100, 100, 9}, {100, 100, 7}, true},
        {{100, 100, 9}, {99, 99, 11}, true},   {{100, 100, 9}, {100, 100, 12}, false},
        {{100, 100, 9}, {100, 100, 6}, false}, {{0, 0, 7}, {0, 0, 6}, false},
    };
    for(const Case& c : cases) {
        g_map.setCentralPosition(c.centre);
        EXPECT_EQ(g_map.isAwareOfPosition(c.pos), c.aware) << text(c.centre) << " " << text(c.pos);
    }
    // Underground the range is the centre's floor plus and minus 2, here 7 to 11. From floor 14 it
    // would end at 16, so it is cut to 15.
    g_map.setCentralPosition(Position(100, 100, 9));
    EXPECT_EQ(g_map.getFirstAwareFloor(), 7);
    EXPECT_EQ(g_map.getLastAwareFloor(), 11);
    g_map.setCentralPosition(Position(100, 100, 14));
    EXPECT_EQ(g_map.getLastAwareFloor(), 15);
}

TEST_F(MapFixture, ACreatureLeavingTheAreaStaysKnownAndUnawareTilesGoUnlessKept)
{
    g_map.setCentralPosition(Position(100, 100, 7));
    const TestCreaturePtr left = placeCreature("left", 5, Position(92, 100, 7));
    g_map.addThing(Item::create(Ground), Position(92, 101, 7));
    g_map.addThing(Item::create(Ground), Position(100, 100, 7));
    // Throws away the entries of the setup, so the next take() holds what the move of the centre
    // caused and nothing else.
    g_journal.take();

    // One step east moves the left edge of the area from x 92 to 93. The creature and the ground
    // at x 92 fall out, while the ground at x 100 stays inside.
    g_map.setCentralPosition(Position(101, 100, 7));
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear left"}));
    // Leaving the area takes the creature off the map but not out of the list of known ones, so a
    // later mention of id 5 still finds the same object.
    EXPECT_EQ(g_map.getCreatureById(5), left);
    EXPECT_EQ(g_map.getTile(Position(92, 101, 7)), nullptr);
    EXPECT_NE(g_map.getTile(Position(100, 100, 7)), nullptr);

    // With the feature on, even a jump of 200 squares leaves the tiles alone. They go on the next
    // change of the centre after it is switched off, which is why the centre moves once more to
    // 301.
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, true);
    g_map.setCentralPosition(Position(300, 300, 7));
    EXPECT_NE(g_map.getTile(Position(100, 100, 7)), nullptr);
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, false);
    g_map.setCentralPosition(Position(301, 300, 7));
    EXPECT_TRUE(g_map.getTiles().empty());

    // Removing an id that nobody has must do no harm; removing 5 is what finally makes the map
    // forget the creature.
    g_map.removeCreatureById(0);
    g_map.removeCreatureById(5);
    EXPECT_EQ(g_map.getCreatureById(5), nullptr);
}

TEST_F(MapFixture, AnnouncementsReachTheViewsInOrderThenTheMinimap)
{
    // The last view looks at the minimap while it hears of the change.
    class MinimapWatcher : public MapView
    {
    public:
        void onTileUpdate(const Position& pos) override
        {
            // The minimap is read at the moment of the call, so the entry records whether it had
            // already been updated when the views were told. It must say "unseen".
            g_journal.note(std::string("minimap ") +
                           (g_minimap.getTile(pos).hasFlag(MinimapTile::Seen) ? "seen" : "unseen"));
        }
    };
    const MapViewPtr first(new FakeView("first"));
    const MapViewPtr second(new FakeView("second"));
    const MapViewPtr watcher(new MinimapWatcher);
    g_map.addMapView(first);
    g_map.addMapView(second);
    g_map.addMapView(watcher);
    const Position pos(10, 10, 7);
    g_map.addThing(Item::create(Common), pos);
    EXPECT_EQ(g_journal.take(),
              (std::vector<std::string>{"first tile 10 10 7", "second tile 10 10 7", "minimap unseen"}));
    // Right after addThing() returns the square is marked, so the minimap was updated in the same
    // call, after the last view had been told.
    EXPECT_TRUE(g_minimap.getTile(pos).hasFlag(MinimapTile::Seen));
    g_map.removeMapView(watcher);
    g_map.setCentralPosition(pos);
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"first centre", "second centre"}));
    g_map.removeMapView(first);
    // Taking off a view that is no longer registered must be harmless and must leave the second
    // view in place.
    g_map.removeMapView(first);
    // Off the map nothing is announced; a position without a tile leaves the minimap alone.
    g_map.notifyTileUpdate(Position(-1, 0, 7));
    // The square is on the map but has no tile: the remaining view still hears of it, while the
    // minimap keeps its default value there.
    g_map.notifyTileUpdate(Position(11, 10, 7));
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"second tile 11 10 7"}));
    EXPECT_EQ(g_minimap.getTile(Position(11, 10, 7)), MinimapTile{});
    g_map.removeMapView(second);
}

TEST_F(MapFixture, TheCentreForcesThePlayerThereAfterOnePump)
{
    const TestCreaturePtr me = creature("me", 1, true);
    g_game.setLocalPlayer(me);
    me->setPosition(Position(50, 50, 7));
    // A player not on the map yet only appears.
    ASSERT_TRUE(me->isRemoved());
    g_map.setCentralPosition(Position(60, 60, 7));
    // Setting the centre does not move the player at once. The move waits in the dispatcher, so
    // the journal stays empty until it is pumped.
    EXPECT_TRUE(g_journal.take().empty());
    pumpDispatcher();
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"appear me"}));
    EXPECT_EQ(me->getPosition(), Position(60, 60, 7));

    // The player has appeared by now and is no longer removed, so this time the forced move takes
    // it away before showing it at the new centre.
    g_map.setCentralPosition(Position(61, 60, 7));
    pumpDispatcher();
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"disappear me", "appear me"}));
    EXPECT_EQ(me->getPosition(), Position(61, 60, 7));

    // One held by the tile at its position is left alone.
    g_map.addThing(me, Position(61, 60, 7));
    g_map.setCentralPosition(Position(62, 60, 7));
    // Drops what adding the player and moving the centre have announced, so the empty journal
    // below speaks for the deferred step alone.
    g_journal.take();
    pumpDispatcher();
    EXPECT_TRUE(g_journal.take().empty());
    EXPECT_EQ(me->getPosition(), Position(61, 60, 7));
}

TEST_F(MapFixture, AnimatedTextsStackOverTheLastAtTheirPosition)
{
    struct Case
    {
        float elapsed;
        int previousY;
        int expectedY;
    };
    // The values fit a gap of 12 pixels that closes within 250 ms, added to the earlier text's
    // height and capped at 12. After 100 ms it is 12 - 4.8 = 7.2, cut to 7; on top of 8 that makes
    // 15, capped to 12. From 250 ms on nothing is added, so 3 stays 3.
    const Case cases[] = {{100, 0, 7}, {300, 0, 0}, {100, 8, 12}, {0, 0, 12}, {250, 3, 3}};
    const Position pos(10, 10, 7);
    ManualClock clock(1000);
    for(const Case& c : cases) {
        // Without this the first text of a round would itself stack on the texts left over from
        // the round before.
        g_map.cleanTexts();
        const TestAnimatedTextPtr first(new TestAnimatedText);
        g_map.addThing(first, pos);
        // Must come after addThing(), which sets an offset itself. The x of 4 shows that the
        // second text takes over the column as well as the height.
        first->setOffset(Point(4, c.previousY));
        // Restarts the count at the present clock value, so the time that passes for this text is
        // exactly c.elapsed.
        first->getTimer().restart();
        clock.advance(static_cast<stdext::ticks_t>(c.elapsed));
        const TestAnimatedTextPtr second(new TestAnimatedText);
        g_map.addThing(second, pos);
        EXPECT_EQ(second->getOffset(), Point(4, c.expectedY)) << c.elapsed << " " << c.previousY;
        EXPECT_EQ(second->getPosition(), pos);
    }
    EXPECT_EQ(g_map.getAnimatedTexts().size(), 2u);
    const TestAnimatedTextPtr elsewhere(new TestAnimatedText);
    g_map.addThing(elsewhere, Position(11, 10, 7));
    // Another square has no earlier text to stack on, so the offset stays at zero.
    EXPECT_EQ(elsewhere->getOffset(), Point(0, 0));
    EXPECT_TRUE(g_map.removeThing(elsewhere));
    EXPECT_FALSE(g_map.removeThing(elsewhere));
}

TEST_F(MapFixture, StaticTextsMergeIntoTheFirstThatAccepts)
{
    const Position pos(10, 10, 7);
    ManualClock clock(1000);
    // Mode 0 has no header: each text warns as it composes.
    test::StdoutCapture log;
    // Two speakers share the square, and "a" comes first in the list. A newcomer from "c" is
    // refused by the first bubble and taken by the second, so the map has to try them in order and
    // not stop at the first refusal.
    const TestStaticTextPtr refusing = speech("a", 0);
    const TestStaticTextPtr accepting = speech("c", 0);
    g_map.addThing(refusing, pos);
    g_map.addThing(accepting, pos);
    g_journal.take();
    const TestStaticTextPtr newcomer = speech("c", 0);
    g_map.addThing(newcomer, pos);
    EXPECT_EQ(accepting->getCachedText().getText(), "hello\nhello");
    EXPECT_EQ(refusing->getCachedText().getText(), "hello");
    // The merged text only hands over its line. It never appears itself and does not enter the
    // list, which therefore still holds two.
    EXPECT_EQ(newcomer->appeared, 0);
    EXPECT_EQ(g_map.getStaticTexts().size(), 2u);
    EXPECT_EQ(g_map.getStaticText(pos), refusing);

    // Cleaning the square drops the speech of mode 0 only.
    const TestStaticTextPtr other = speech("d", 1);
    g_map.addThing(other, Position(10, 11, 7));
    // This one merges into the bubble of "c", so the count is 2 plus the one at (10, 11, 7), still
    // 3.
    g_map.addThing(speech("c", 0), pos);
    ASSERT_EQ(g_map.getStaticTexts().size(), 3u);
    g_map.cleanTile(pos);
    EXPECT_EQ(g_map.getStaticTexts().size(), 1u);
    // The lines' expiry events run before the clock goes back.
    advanceAndPump(clock, 6000, 3000);
    pumpDispatcher(5);
}

TEST_F(MapFixture, TextListsKeepTheNewestAndLetTheDroppedSpeechGo)
{
    ManualClock clock(1000);
    // Each at a square of its own, so that none stacks on or merges into another.
    const auto at = [](size_t i) {
        // Rows of 100 squares: i = 205 gives (105, 102, 7). Different values of i give different
        // squares.
        return Position(static_cast<int>(100 + i % 100), static_cast<int>(100 + i / 100), 7);
    };
    const TestAnimatedTextPtr firstRising(new TestAnimatedText);
    g_map.addThing(firstRising, at(0));
    // Together with the first text this adds one more than the limit, so exactly one has to go,
    // and the front of the list must then be the text at at(1).
    for(size_t i = 1; i <= Map::kMaxAnimatedTexts; ++i)
        g_map.addThing(TestAnimatedTextPtr(new TestAnimatedText), at(i));
    EXPECT_EQ(g_map.getAnimatedTexts().size(), Map::kMaxAnimatedTexts);
    EXPECT_EQ(g_map.getAnimatedTexts().front()->getPosition(), at(1));

    // A long line lives for six minutes; the dropped bubble is not held for them.
    const std::string longLine(6000, 'a');
    const TestStaticTextPtr firstSpeech(new TestStaticText);
    firstSpeech->addMessage("first", Qzc::MessageMode(1), longLine);
    g_map.addThing(firstSpeech, at(0));
    for(size_t i = 1; i <= Map::kMaxStaticTexts; ++i)
        g_map.addThing(speech("speaker", 1), at(i));
    EXPECT_EQ(g_map.getStaticTexts().size(), Map::kMaxStaticTexts);
    EXPECT_EQ(g_map.getStaticText(at(0)), nullptr);
    // The one reference left is the test's own. If the pending expiry event held the bubble too, a
    // dropped text would stay in memory until its long line ran out.
    EXPECT_EQ(firstSpeech->getUseCount(), 1);

    // Speech the map drops in any other way is let go as well.
    const std::pair<const char*, std::function<void()>> drops[] = {
        {"cleanTile", [&] { g_map.cleanTile(at(0)); }},
        {"centre move", [] { g_map.setCentralPosition(Position(1000, 1000, 7)); }},
        {"cleanTexts", [] { g_map.cleanTexts(); }},
    };
    test::StdoutCapture log; // mode 0 has no header and warns
    for(const auto& [name, drop] : drops) {
        SCOPED_TRACE(name);
        const TestStaticTextPtr bubble(new TestStaticText);
        bubble->addMessage("said", Qzc::MessageMode(0), longLine);
        // In the last round the centre already stands at (1000, 1000), far from this square. The
        // bubble is kept all the same, so it is cleanTexts() and not the distance that removes it.
        g_map.addThing(bubble, at(0));
        ASSERT_EQ(g_map.getStaticText(at(0)), bubble);
        drop();
        EXPECT_EQ(g_map.getStaticText(at(0)), nullptr);
        EXPECT_EQ(bubble->getUseCount(), 1);
    }
    advanceAndPump(clock, 3000, 1000);
    pumpDispatcher(3);
}

TEST_F(MapFixture, TheSweepForgetsTheLongestKnownOfTheCreaturesOnNoTile)
{
    const size_t limit = Map::kMaxKnownCreaturesOffTiles;
    const size_t extra = 300;
    const uint32 first = 10;
    // Counts how many ids of the half-open range from begin to end are still known.
    const auto knownOf = [&](uint32 begin, uint32 end) {
        size_t known = 0;
        for(uint32 id = begin; id < end; ++id)
            known += g_map.getCreatureById(id) != nullptr;
        return known;
    };
    // Known before all others: the player on no tile and a creature on one.
    const TestCreaturePtr me = creature("me", 1, true);
    g_game.setLocalPlayer(me);
    g_map.addCreature(me);
    const TestCreaturePtr standing = placeCreature("standing", 2, Position(100, 100, 7));

    for(uint32 id = first; id < first + limit; ++id)
        g_map.addCreature(creature("gone", id));
    // Exactly as many as the limit allows: the sweep must not forget a single one of them.
    g_map.sweepWhenGrown();
    EXPECT_EQ(knownOf(first, first + limit), limit);

    for(uint32 id = first + limit; id < first + limit + extra; ++id)
        g_map.addCreature(creature("gone", id));
    g_map.sweepWhenGrown();
    // With 300 too many, the 300 known longest go, ids 10 to 309, and the newest ones fill the
    // limit exactly.
    EXPECT_EQ(knownOf(first, first + extra), 0u);
    EXPECT_EQ(knownOf(first + extra, first + limit + extra), limit);
    EXPECT_EQ(g_map.getCreatureById(1), me);
    EXPECT_EQ(g_map.getCreatureById(2), standing);
}

TEST_F(MapFixture, MissilesAreKeptPerFloor)
{
    const MapViewPtr view(new FakeView("view"));
    g_map.addMapView(view);
    const ThingPtr missile(new TestMissile);
    g_map.addThing(missile, Position(10, 10, 5));
    EXPECT_EQ(g_map.getFloorMissiles(5).size(), 1u);
    EXPECT_TRUE(g_map.removeThing(missile));
    g_journal.take();
    // A second removal fails, yet the views still hear of the missile's square. Null is refused
    // before anything is announced.
    EXPECT_FALSE(g_map.removeThing(missile));
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"view tile 10 10 5"}));
    EXPECT_FALSE(g_map.removeThing(nullptr));
    EXPECT_TRUE(g_journal.take().empty());
    g_map.removeMapView(view);
}

// The map remembers the block it last looked in; blocks dropped by clean or by moving away
// must not be found again through it.
TEST_F(MapFixture, TilesOfDroppedBlocksAreGoneAndComeBackNew)
{
    const Position pos(100, 100, 7);
    g_map.setCentralPosition(pos);
    for(const bool byClean : {true, false}) {
        g_map.addThing(Item::create(Ground), pos);
        // Holding the old tile keeps its memory in use, so the new tile cannot get the same
        // address and the comparison below means something.
        const TilePtr before = g_map.getTile(pos);
        ASSERT_NE(before, nullptr);
        if(byClean)
            g_map.clean();
        else
            g_map.setCentralPosition(Position(400, 400, 7));
        EXPECT_EQ(g_map.getTile(pos), nullptr) << byClean;
        const TilePtr after = g_map.getOrCreateTile(pos);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before);
        EXPECT_TRUE(after->isEmpty());
        EXPECT_EQ(g_map.getTile(pos), after);
        // Brings the centre back, so that the second round starts from the same area as the first.
        g_map.setCentralPosition(pos);
    }
}

TEST_F(MapFixture, EachLookUpFindsItsOwnBlocksTileWhateverWasLookedUpBefore)
{
    g_map.setCentralPosition(Position(100, 100, 7));
    // Two blocks of floor 7 side by side, and the block under the second one's key on floor 6.
    const Position inDropped(93, 100, 7);
    // With blocks of 32 squares, x 93 lies in column 2 and x 100 in column 3, both in row 3. That
    // gives the keys 6146 and 6147, and the square on floor 6 has the key 6147 too, so a
    // remembered block must be told apart by its floor as well.
    const Position inKept(100, 100, 7);
    const Position above(100, 100, 6);
    for(const Position& pos : {inDropped, inKept, above})
        g_map.addThing(Item::create(Ground), pos);
    const TilePtr dropped = g_map.getTile(inDropped);
    const TilePtr kept = g_map.getTile(inKept);
    const TilePtr upper = g_map.getTile(above);
    ASSERT_TRUE(dropped && kept && upper);
    EXPECT_NE(kept, upper);
    // Within a round each look-up goes to another block than the one before it, so a remembered
    // block used without comparing it would return the wrong tile.
    for(int round = 0; round < 2; ++round) {
        EXPECT_EQ(g_map.getTile(inKept), kept);
        EXPECT_EQ(g_map.getTile(above), upper);
        EXPECT_EQ(g_map.getTile(inDropped), dropped);
        EXPECT_EQ(g_map.getTile(inKept), kept);
    }

    // The first block leaves the aware area while it is the last one looked up.
    ASSERT_EQ(g_map.getTile(inDropped), dropped);
    // The left edge moves to 104 - 8 = 96. The block of x 64 to 95 is then wholly outside, while x
    // 100 stays inside on both floors.
    g_map.setCentralPosition(Position(104, 100, 7));
    for(int round = 0; round < 2; ++round) {
        EXPECT_EQ(g_map.getTile(inKept), kept);
        // Looked up twice a round, between hits in other blocks: a miss must neither bring back
        // the dropped block nor spoil the next hit.
        EXPECT_EQ(g_map.getTile(inDropped), nullptr);
        EXPECT_EQ(g_map.getTile(above), upper);
        EXPECT_EQ(g_map.getTile(inDropped), nullptr);
    }
    const TilePtr again = g_map.getOrCreateTile(inDropped);
    EXPECT_NE(again, dropped);
    EXPECT_EQ(g_map.getTile(inKept), kept);
    EXPECT_EQ(g_map.getTile(inDropped), again);
}

TEST_F(MapFixture, CleanTileFreesOnlyErasableTiles)
{
    const Position plain(10, 10, 7);
    const Position zone(11, 10, 7);
    g_map.addThing(Item::create(Ground), plain);
    g_map.addThing(Item::create(Ground), zone);
    // A zone flag makes the tile worth keeping without any things on it. Cleaning empties it but
    // leaves it on the map, whereas the plain tile goes completely.
    g_map.getTile(zone)->setFlag(TILESTATE_PROTECTIONZONE);
    g_map.cleanTile(plain);
    g_map.cleanTile(zone);
    g_map.cleanTile(Position(-1, 0, 7));
    EXPECT_EQ(g_map.getTile(plain), nullptr);
    ASSERT_NE(g_map.getTile(zone), nullptr);
    EXPECT_TRUE(g_map.getTile(zone)->isEmpty());
}

TEST_F(MapFixture, CleaningTellsOfChangedTilesOnlyAndARedescribedTileIsNewToWhoeverHeldIt)
{
    const MapViewPtr view(new FakeView("view"));
    g_map.addMapView(view);
    const Position zone(10, 10, 7);
    g_map.addThing(Item::create(Ground), zone);
    g_map.getTile(zone)->setFlag(TILESTATE_PROTECTIONZONE);
    g_journal.take();
    // The first cleaning empties the kept tile; cleaning it again, alone or in a stretch, and
    // stretches without tiles change nothing.
    g_map.cleanTile(zone);
    g_map.cleanTile(zone);
    g_map.cleanTiles(Position(10, 5, 7), 10);
    g_map.cleanTiles(Position(5000, 5, 7), 200);
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"view tile 10 10 7"}));

    // Emptied and refilled while its updates are held, a tile someone holds is replaced by a
    // new one, as an emptied tile goes; one emptied and left empty goes.
    const Position plain(12, 10, 7);
    g_map.addThing(Item::create(Ground), plain);
    const TilePtr held = g_map.getTile(plain);
    // From here until the release the changes at this square are gathered and announced once.
    g_map.holdTileUpdates(plain);
    g_map.cleanTile(plain);
    g_map.addThing(Item::create(Common), plain);
    g_map.releaseTileUpdates();
    ASSERT_NE(g_map.getTile(plain), nullptr);
    EXPECT_NE(g_map.getTile(plain), held);
    // The held tile stays empty: whoever kept it sees the old square cleared and does not get the
    // new things through it.
    EXPECT_TRUE(held->isEmpty());
    EXPECT_EQ(g_map.getTile(plain)->getThings().size(), 1u);
    for(const bool refill : {true, false}) {
        g_map.holdTileUpdates(plain);
        g_map.cleanTile(plain);
        if(refill)
            g_map.addThing(Item::create(Ground), plain);
        g_map.releaseTileUpdates();
        EXPECT_EQ(g_map.getTile(plain) != nullptr, refill);
    }
    // Four entries: one for laying the ground and one for each of the three holds, however many
    // changes took place inside a hold.
    EXPECT_EQ(g_journal.take(), (std::vector<std::string>{"view tile 12 10 7", "view tile 12 10 7", "view tile 12 10 7",
                                                          "view tile 12 10 7"}));
    g_map.removeMapView(view);
}

TEST_F(MapFixture, ZonesAndAttributes)
{
    // The zone has not been switched on in this test, and its new colour does not take: the getter
    // answers with zeroes throughout.
    g_map.setZoneColor(TILESTATE_NOLOGOUT, Color(255, 0, 0, 255));
    EXPECT_EQ(g_map.getZoneColor(TILESTATE_NOLOGOUT), Color(0, 0, 0, 0));
    g_map.setShowZones(true);
    EXPECT_TRUE(g_map.showZone(TILESTATE_PROTECTIONZONE));
    EXPECT_TRUE(g_map.showZone(TILESTATE_HOUSE));
    EXPECT_FALSE(g_map.showZone(TILESTATE_OPTIONALZONE));
    g_map.setShowZone(TILESTATE_OPTIONALZONE, true);
    // The first call, with nothing selected, picked protection zone and house. Calling it again
    // must keep a selection already made, so the optional zone added in between is still on.
    g_map.setShowZones(true);
    EXPECT_TRUE(
        g_map.showZone(static_cast<tileflags_t>(TILESTATE_PROTECTIONZONE | TILESTATE_OPTIONALZONE | TILESTATE_HOUSE)));
    g_map.setShowZone(TILESTATE_HOUSE, false);
    EXPECT_FALSE(g_map.showZone(TILESTATE_HOUSE));
    g_map.setShowZones(false);
    EXPECT_FALSE(g_map.showZones());

    // The text is split at line breaks and empty pieces are kept: no description gives one empty
    // string, and a trailing line break adds one at the end.
    EXPECT_EQ(g_map.getDescriptions(), (std::vector<std::string>{""}));
    g_map.setDescription("one\ntwo\n");
    EXPECT_EQ(g_map.getDescriptions(), (std::vector<std::string>{"one", "two", ""}));
    g_map.clearDescriptions();
    EXPECT_EQ(g_map.getSize(), Size(0, 0));
    g_map.setWidth(300);
    EXPECT_EQ(g_map.getSize(), Size(300, 0));
    EXPECT_EQ(g_map.getSpawnFile(), "");
    g_map.setHouseFile("houses.xml");
    EXPECT_EQ(g_map.getHouseFile(), "houses.xml");
    EXPECT_EQ(g_map.getLight().intensity, 0);
    EXPECT_EQ(g_map.getLight().color, 215);
}

TEST_F(MapFixture, FindItemsByIdKeepsOnePerTileAndStopsAtTheMaximum)
{
    for(int x = 0; x < 5; ++x) {
        g_map.addThing(Item::create(Common), Position(x, 0, 7));
        g_map.addThing(Item::create(Common), Position(x, 0, 7));
        g_map.addThing(Item::create(Bottom), Position(x, 0, 7));
    }
    EXPECT_EQ(g_map.findItemsById(Common, 1).size(), 1u);
    // The maximum counts matching items, not squares. With two on each square, four items are
    // reached on the second one, so the result has two entries; 100 takes in all five squares.
    EXPECT_EQ(g_map.findItemsById(Common, 4).size(), 2u);
    EXPECT_EQ(g_map.findItemsById(Common, 100).size(), 5u);
    EXPECT_TRUE(g_map.findItemsById(Top, 100).empty());
}

TEST_F(MapFixture, SpectatorsWithFloorsBelowOnly)
{
    for(int z = 0; z <= 15; ++z)
        placeCreature("c" + std::to_string(z), 100 + z, Position(100, 100, static_cast<int16>(z)));
    placeCreature("far", 99, Position(100, 120, 7));
    std::string seen;
    for(const CreaturePtr& found : g_map.getSpectators(Position(100, 100, 7), true))
        seen += std::to_string(found->getId() - 100) + " ";
    // The own floor comes first and then each one below it down to 15; floors 0 to 6 are left out.
    // The creature "far", 20 squares away in y, is out of range.
    EXPECT_EQ(seen, "7 8 9 10 11 12 13 14 15 ");
    EXPECT_EQ(g_map.getSpectators(Position(100, 100, 7), false).size(), 1u);
    // The range is 0 in x and 20 in y, and its edge counts: y 120 is exactly 100 + 20, so "far" is
    // found along with the creature on the spot.
    EXPECT_EQ(g_map.getCreaturesInRange(Position(100, 100, 7), false, 0, 20).size(), 2u);
}

TEST_F(MapFixture, ColouringAndCleaning)
{
    const ItemPtr ground = Item::create(Ground);
    const ItemPtr pile = Item::create(Common);
    g_map.addThing(ground, Position(10, 10, 7));
    g_map.addThing(pile, Position(10, 10, 7));
    const TestCreaturePtr walker = placeCreature("walker", 7, Position(10, 10, 7));
    g_map.colorizeThing(nullptr, Color::red);
    g_map.removeThingColor(nullptr);
    // Colouring a creature paints the pile lying on its square. An item is painted itself, as the
    // ground is below, even with the pile on top of it.
    g_map.colorizeThing(walker, Color::red);
    EXPECT_EQ(pile->getColor(), Color::red);
    g_map.removeThingColor(pile);
    EXPECT_EQ(pile->getColor(), Color(0, 0, 0, 0));
    g_map.colorizeThing(ground, Color::blue);
    EXPECT_EQ(ground->getColor(), Color::blue);

    const MapViewPtr view(new FakeView("view"));
    g_map.addMapView(view);
    g_map.addThing(ThingPtr(new TestMissile), Position(10, 10, 7));
    g_map.addThing(TestAnimatedTextPtr(new TestAnimatedText), Position(10, 10, 7));
    g_map.setCentralPosition(Position(10, 10, 7));
    g_map.getWaypoints()[Position(1, 1, 7)] = "start";
    g_journal.take();
    g_map.clean();
    EXPECT_TRUE(g_map.getTiles().empty());
    EXPECT_EQ(g_map.getCreatureById(7), nullptr);
    EXPECT_TRUE(g_map.getFloorMissiles(7).empty());
    EXPECT_TRUE(g_map.getAnimatedTexts().empty());
    EXPECT_TRUE(g_map.getWaypoints().empty());
    EXPECT_EQ(g_map.getCentralPosition(), Position(10, 10, 7));
    // The views stay registered.
    g_map.notifyTileUpdate(Position(1, 1, 7));
    // Only the last entry is compared, because cleaning may leave entries of its own before it.
    EXPECT_EQ(g_journal.take().back(), "view tile 1 1 7");
    g_map.removeMapView(view);
}

TEST_F(MapFixture, CoveredPositions)
{
    const Position below(100, 100, 7);
    EXPECT_FALSE(g_map.isCovered(below, 0));
    // Each floor up is shifted by one square in x and y, so (101, 101, 6) is the square right over
    // (100, 100, 7).
    g_map.addThing(Item::create(Ground), Position(101, 101, 6));
    EXPECT_TRUE(g_map.isCovered(below, 0));
    // The second argument is the highest floor that counts. With 7, the position's own floor,
    // nothing above it is looked at.
    EXPECT_FALSE(g_map.isCovered(below, 7));
    EXPECT_TRUE(g_map.isCompletelyCovered(below, 0));
    // A thing larger than one tile also needs the squares up and to the left covered.
    g_map.addThing(Item::create(Corpse), below);
    EXPECT_FALSE(g_map.isCompletelyCovered(below, 0));
    // These lie over (100, 99, 7), (99, 100, 7) and (99, 99, 7), the squares a larger thing
    // reaches into.
    for(const Position& near : {Position(101, 100, 6), Position(100, 101, 6), Position(100, 100, 6)})
        g_map.addThing(Item::create(Ground), near);
    EXPECT_TRUE(g_map.isCompletelyCovered(below, 0));
    EXPECT_FALSE(g_map.isLookPossible(Position(5, 5, 7)));
    EXPECT_TRUE(g_map.isLookPossible(below));
}

TEST_F(MapFixture, LuaSingleton)
{
    registerMapLuaFunctions();
    registerTileLuaFunctions();
    runLua("g_map.createTile({x = 5, y = 6, z = 7}):setFlag(1)");
    EXPECT_EQ(evalLua("g_map.getTile({x = 5, y = 6, z = 7}):getFlags()"), "1");
    EXPECT_EQ(evalLua("g_map.getTile({x = 5, y = 7, z = 7})"), "nil");
    EXPECT_EQ(evalLua("#g_map.getTiles(-1)"), "1");
    // A nil from Lua must arrive as a null thing and be ignored, not raise an error.
    runLua("g_map.colorizeThing(nil, 'red') g_map.removeThingColor(nil)");
    runLua("g_map.setShowZones(true)");
    EXPECT_EQ(evalLua("g_map.showZone(64)"), "true");
    // The doubled backslash leaves the escape for Lua to turn into a line break, which is why two
    // descriptions come back.
    runLua("g_map.setDescription('a\\nb')");
    EXPECT_EQ(evalLua("table.concat(g_map.getDescriptions(), '|')"), "a|b");
    EXPECT_EQ(evalLua("g_map.isForcingAnimations()"), "true");
    EXPECT_EQ(evalLua("g_map.isShowingAnimations()"), "true");
    g_map.clearDescriptions();
}
