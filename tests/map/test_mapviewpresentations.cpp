/*
 * Checks how ability records turn into pictures over the map: chain projectiles, ground effects,
 * ring cells, melee impacts, highlights and marks on creatures. The tests write records straight
 * into abilityState(), set the clock, draw a frame and then look at the pixels and often at the
 * stores, because drawing also drops records that have run out. The fixture goes online with a
 * server clock equal to the frame clock, so server times are written as serverNow() plus or minus
 * some milliseconds. Marks on a creature also need an identity whose serial matches the creature
 * object on the map.
 */
#include "mapviewgltest.h"

using namespace test;

namespace {

// The projectile store and the ability records drawn over the map, online, with a valid clock
// offset of 0 (server time is the frame clock).
class MapViewPresentationTest : public MapViewGlTest
{
protected:
    void SetUp() override
    {
        MapViewGlTest::SetUp();
        fill(kGreyGround, 7);
        // An offline draw empties the chain store, so the game has to be online before a test adds
        // events.
        goOnline();
        abilityState().clockOffsetValid = true;
        view();
    }

    static double now() { return AbilityState::clientNow(); }
    static uint32 serverNow() { return abilityState().serverNow(now()); }

    // Returns a reference into the store for the test to adjust. An entry still present under the
    // key keeps its finished and startFlag values, which are not set here. The reference is dead
    // once a draw has dropped the event.
    ChainEvent& chain(uint64 key, std::vector<ChainPoint> path, uint16 missile = kMissile)
    {
        ChainEvent& event = abilityState().chainEvents[key];
        event.key = key;
        event.localStart = now();
        event.floor = 7;
        event.missileType = missile;
        event.effectId = kBurst;
        event.lifetime = 3000;
        event.path = std::move(path);
        return event;
    }
    // The clock at t' ms of a presentation that started at `start`.
    void at(double start, double t) { m_clock.setMicros(static_cast<stdext::ticks_t>((start + 125 + t) * 1000)); }

    // What the view shows at a world point.
    Pixel shown(double x, double y)
    {
        // A new frame is drawn on each call, so expired records have also left the stores when
        // this returns.
        draw();
        const Point p = worldPoint(x, y);
        return pixel(p.x, p.y);
    }

    // Monster 7 at (101, 100, 7) known to the ability records under stamp 5, drawn without its
    // name and health bar so that only its marks show.
    static constexpr uint32 kMarked = 7;
    static constexpr uint32 kMarkedStamp = 5;
    MonsterPtr markedCreature()
    {
        view().setDrawNames(false);
        view().setDrawHealthBars(false);
        const MonsterPtr creature = monster(kMarked, Position(101, 100, 7));
        CreatureIdentity& identity = abilityState().identities[kMarked];
        identity.stamp = kMarkedStamp;
        // Ties the identity to this very object; another creature under the same id would have a
        // different serial and get no marks.
        identity.serial = creature->getInstanceSerial();
        return creature;
    }
    // A presentation of that style cast by the marked creature.
    static AbilityPresentation markedPresentation(uint32 id, uint8 style)
    {
        // Effect, auxB and end time keep their defaults here; the caller fills in those its style
        // uses.
        AbilityPresentation presentation;
        presentation.presentationId = id;
        presentation.casterId = kMarked;
        presentation.casterStamp = kMarkedStamp;
        presentation.style = style;
        return presentation;
    }
};

} // namespace

TEST_F(MapViewPresentationTest, ChainProjectilesFlyTheirPathThenPlayTheirImpact)
{
    const double x = worldCenter(102), y = worldCenter(100);
    struct Step
    {
        double t;
        Pixel shows;
        bool kept;
    };
    struct Case
    {
        const char* name;
        std::vector<ChainPoint> path;
        uint16 missile;
        bool finished;
        bool startFlag;
        std::vector<Step> steps;
        double atX = 0, atY = 0; // where to look; the path's first point when 0
    };
    // The lone missile shows from time 0 up to and including its 3000 ms lifetime. A finished one
    // plays the burst instead, 75 ms a phase: 80 / 75 is phase 1, 299 / 75 is phase 3, and at 300
    // the four phases are over. The third case waits for its point at 200 and ends 250 ms after
    // it; while it waits, the event is kept though nothing shows.
    const std::vector<Case> cases = {
        {"one point",
         {{0, x, y}},
         kMissile,
         false,
         false,
         {{-1, kGrey, true}, {0, missileColor(0, 0), true}, {3000, missileColor(0, 0), true}, {3001, kGrey, false}}},
        {"one point finished",
         {{0, x, y}},
         kMissile,
         true,
         false,
         {{0, burstColor(0), true}, {80, burstColor(1), true}, {299, burstColor(3), true}, {300, kGrey, false}}},
        {"one point from its time",
         {{200, x, y}},
         kMissile,
         false,
         true,
         {{199, kGrey, true}, {200, missileColor(0, 0), true}, {450, missileColor(0, 0), true}, {451, kGrey, false}}},
        {"item appearance",
         {{0, x, y}},
         34891,
         false,
         false,
         {{0, kYellow, true}, {500, kOrange, true}, {1000, kYellow, true}}},
        {"east, slightly south",
         {{0, x, y}, {1000, x + 320, y + 32}},
         kMissile,
         false,
         false,
         {{500, missileColor(2, 1), true}},
         x + 160,
         y + 16},
        {"straight north",
         {{0, x, y}, {1000, x, y - 320}},
         kMissile,
         false,
         false,
         {{500, missileColor(1, 0), true}},
         x,
         y - 160},
        {"west, by the segment",
         {{0, x, y + 320}, {500, x, y}, {1000, x - 320, y}},
         kMissile,
         false,
         true,
         {{750, missileColor(0, 1), true}},
         x - 160,
         y},
    };
    // In the flying cases the missileColor pair follows the direction: (2, 1) east, (1, 0) north,
    // (0, 1) west. A drop of 32 pixels in 320 still counts as east. The last path turns at 500 ms;
    // from first to last point it would aim north-west, so west at 750 proves that the current
    // segment decides.
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainEvent& event = chain(1, c.path, c.missile);
        event.finished = c.finished;
        event.startFlag = c.startFlag;
        // Copied because a draw may erase the event, after which the reference must not be read.
        const double start = event.localStart;
        for(const Step& step : c.steps) {
            SCOPED_TRACE(step.t);
            // Path time runs 125 ms behind localStart, so step 0 is the clock at start + 125 and
            // step -1 is still too early to show.
            at(start, step.t);
            // World coordinates used here are far from 0, so 0 can mean that no place was given.
            const double lookX = c.atX != 0 ? c.atX : c.path.front().x;
            const double lookY = c.atY != 0 ? c.atY : c.path.front().y;
            EXPECT_THAT(shown(lookX, lookY), NearRgb(step.shows, 1));
            EXPECT_EQ(abilityState().chainEvents.count(1), step.kept ? 1u : 0u);
        }
        abilityState().chainEvents.clear();
    }
}

TEST_F(MapViewPresentationTest, ProjectilesShowOnlyOnTheCameraFloorUncoveredAndOnline)
{
    const double x = worldCenter(102), y = worldCenter(100);
    // Right place and time, but floor 6 while the camera is on 7, so the grey ground must show.
    chain(1, {{0, x, y}}).floor = 6;
    chain(2, {{0, x + 64, y}});
    // Drawn one tile up-left, this ground covers (104, 100), two tiles right of x, where the
    // second projectile hangs.
    g_map.addThing(Item::create(kBlueGround), Position(105, 101, 6));
    at(now(), 10);
    EXPECT_THAT(shown(x, y), NearRgb(kGrey, 1));
    // The tile under the second is covered by the floor above it.
    EXPECT_THAT(shown(x + 64, y), NearRgb(kBlue, 1));
    // Being hidden is no reason to drop an event; both stay in the store.
    EXPECT_EQ(abilityState().chainEvents.size(), 2u);

    g_game.processGameEnd();
    // Added after the game has ended, so it must be the offline draw that removes it.
    chain(3, {{0, x, y}});
    draw();
    EXPECT_TRUE(abilityState().chainEvents.empty());
}

TEST_F(MapViewPresentationTest, PresentationSpritesAreCentredAndZoomedWithTheView)
{
    // Tile size 64 shown at three quarters: a sprite 48 pixels wide centred on its point (its
    // outermost pixels blend with the ground under the zoom's filtering).
    view().setFixedTileScale(2);
    // The 15 x 11 tiles in view get 48 pixels each in the 720 x 528 target, and 48 / 64 is the
    // three quarters.
    ASSERT_EQ(view().getTileSize(), 64);
    chain(1, {{0, worldCenter(102), worldCenter(100)}});
    at(now(), 10);
    g_painter->clear(Color::black);
    view().draw(Rect(0, 0, 720, 528));
    // Tile 102 is two right of the camera tile: 360 + 2 * 48 = 456, and 528 / 2 = 264. The sprite
    // reaches 24 pixels to each side, so the probes at 22 and 26 keep off the blended edge.
    const Point centre(456, 264);
    for(const Point& inside : {Point(-22, -22), Point(21, 21), Point(0, 0)})
        EXPECT_THAT(pixel(centre.x + inside.x, centre.y + inside.y), NearRgb(missileColor(0, 0), 1));
    for(const Point& outside : {Point(-26, 0), Point(26, 0), Point(0, -26), Point(0, 26)})
        EXPECT_THAT(pixel(centre.x + outside.x, centre.y + outside.y), NearRgb(kGrey, 1));
}

TEST_F(MapViewPresentationTest, GroundEffectsRingCellsAndMeleeImpacts)
{
    const double x = worldCenter(100), y = worldCenter(100);
    GroundEffect burst;
    burst.presentation.effectId = kBurst;
    burst.x = worldCenter(103);
    burst.y = y;
    burst.floor = 7;
    burst.createdAt = now();
    abilityState().groundEffects[1] = burst;

    // The ring's leftmost middle cell; its band passes 16 pixels right of its tile's corner.
    GroundEffect ring;
    ring.presentation.abilityId = 13;
    ring.presentation.effectId = 32768 + 21;
    // The ring cell's age is counted from auxB in server time, which makes it 700 ms old on the
    // first frame although createdAt is now.
    ring.presentation.auxB = serverNow() - 700;
    ring.x = x;
    ring.y = y;
    ring.floor = 7;
    ring.createdAt = now();
    abilityState().groundEffects[2] = ring;

    const MonsterPtr attacker = monster(7, Position(101, 102, 7));
    MeleeImpact impact;
    impact.sequence = 4;
    impact.effectId = kBurst;
    impact.floor = 7;
    impact.x = worldCenter(95);
    impact.y = worldCenter(97);
    impact.createdAt = now();
    impact.attackerId = 7;
    // With id and serial both matching a live creature, the burst goes to that creature's tile,
    // and the position stored in the record is passed over.
    impact.attackerSerial = attacker->getInstanceSerial();
    abilityState().meleeImpacts[4] = impact;

    draw();
    // Mixes a channel over the ground's 60: 197 at 230 / 255 gives 60 + 137 * 0.902 = 183.6,
    // rounded to 184.
    const auto blend = [](int color, double alpha) { return uint8(60 + (color - 60) * alpha + 0.5); };
    const double alpha = 230 / 255.0;
    EXPECT_THAT(pixel(240, 176), NearRgb((Pixel{blend(197, alpha), blend(165, alpha), blend(255, alpha), 255}), 3));
    // Ten pixels in from the tile's corner is outside the band, so the ground stays as it was.
    EXPECT_THAT(pixel(234, 176), NearRgb(kGrey, 1));
    const Point burstAt = worldPoint(burst.x, burst.y);
    EXPECT_THAT(pixel(burstAt.x, burstAt.y), NearRgb(burstColor(0), 1));
    // The impact is struck from where its attacker stands.
    const Point struck = worldPoint(worldCenter(101), worldCenter(102));
    EXPECT_THAT(pixel(struck.x, struck.y), NearRgb(burstColor(0), 1));
    const Point wire = worldPoint(impact.x, impact.y);
    EXPECT_THAT(pixel(wire.x, wire.y), NearRgb(kGrey, 1));
    EXPECT_TRUE(abilityState().meleeImpacts[4].drawn);

    m_clock.advance(80);
    draw();
    EXPECT_THAT(pixel(burstAt.x, burstAt.y), NearRgb(burstColor(1), 1));
    // 849 ms old the ring cell is still there, fading; at 850 it is gone.
    m_clock.advance(849 - 700 - 80);
    draw();
    EXPECT_EQ(abilityState().groundEffects.count(2), 1u);
    m_clock.advance(1);
    draw();
    EXPECT_EQ(abilityState().groundEffects.count(2), 0u);
    // Brings both bursts to 450 ms, well past their four phases of 75 ms.
    m_clock.advance(300);
    draw();
    EXPECT_TRUE(abilityState().groundEffects.empty());
    EXPECT_TRUE(abilityState().meleeImpacts.empty());
}

TEST_F(MapViewPresentationTest, HighlightsAndAbilityMarks)
{
    const MonsterPtr creature = markedCreature();
    CreatureIdentity& identity = abilityState().identities[kMarked];

    // The information point of the creature, and what its marks are drawn with.
    const Point point(272, 158);
    const Pixel cyan{0, 216, 255, 255}, orange{255, 180, 40, 255};
    const Rect markArea(point.x - 20, point.y - 10, 60, 20);
    // One pixel within 1 of the fill is enough, which keeps the check independent of the
    // highlight's exact shape.
    const auto highlightShows = [&](const Pixel& fill) {
        draw();
        return countPixels(markArea, [&](const Pixel& p) { return near(p, fill, 1); }) > 0;
    };
    // The fills of highlights 1, 2 and 3.
    const Pixel fill1{224, 199, 112, 255}, fill2{159, 216, 198, 255}, fill3{50, 155, 255, 255};

    // The conditions pile up without being taken away, so the colours reveal the precedence: a
    // cast of style 4 over statusEndB, and that over statusEndA.
    identity.statusEndA = serverNow() + 1000;
    EXPECT_TRUE(highlightShows(fill3));
    identity.statusEndB = serverNow() + 1000;
    EXPECT_TRUE(highlightShows(fill1));
    AbilityPresentation cast = markedPresentation(1, 4);
    abilityState().presentations[1] = cast;
    EXPECT_TRUE(highlightShows(fill2));
    // An identity of another creature object under the id marks nothing.
    identity.serial = creature->getInstanceSerial() + 1;
    EXPECT_FALSE(highlightShows(fill2));
    identity.serial = creature->getInstanceSerial();
    identity.statusEndA = identity.statusEndB = 0;
    abilityState().presentations.clear();

    // A text mark: its frame's left edge, and the width of its text in one glyph row.
    const auto markShows = [&](const Pixel& color) {
        // The result -1 means no frame in this colour, which keeps a missing mark apart from a
        // framed one whose text has no pixel in the row.
        draw();
        const bool framed = near(pixel(point.x - 12, point.y - 20), color, 1);
        const int width =
            countPixels(Rect(point.x - 11, point.y - 23, 21, 1), [&](const Pixel& p) { return near(p, color, 1); });
        return framed ? width : -1;
    };
    struct Case
    {
        uint8 style;
        uint32 endAhead; // 0: no end time
        Pixel color;
        int textWidth; // '5' 3, '*' 7, '0' 5
    };
    // 4500 ms left reads as 5, the started second counting in full. Without an end time style 0
    // shows an asterisk and style 3 a zero.
    const std::vector<Case> cases = {
        {3, 4500, cyan, 3},
        {0, 4500, orange, 3},
        {0, 0, orange, 7},
        {3, 0, cyan, 5},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.endAhead));
        AbilityPresentation mark = markedPresentation(2, c.style);
        // 0 has to be stored as it is, since it means no end time and not a moment already past.
        mark.endTime = c.endAhead ? serverNow() + c.endAhead : 0;
        abilityState().presentations[2] = mark;
        EXPECT_EQ(markShows(c.color), c.textWidth);
    }
    // A status mark gives way to a cast.
    cast.presentationId = 3;
    // The cyan mark of the last case is still stored under 2; the cast beside it must keep it from
    // showing.
    abilityState().presentations[3] = cast;
    EXPECT_EQ(markShows(cyan), -1);
    abilityState().presentations.clear();

    // Ended presentations show for a second after they ended.
    EndedPresentation ended;
    ended.presentation = markedPresentation(8, 3);
    ended.createdAt = now() - 999;
    abilityState().endedPresentations[8] = ended;
    // The same record one millisecond older: at an age of 1000 ms the draw drops it, while at 999
    // it still shows.
    ended.createdAt = now() - 1000;
    abilityState().endedPresentations[9] = ended;
    EXPECT_EQ(markShows(cyan), 5);
    EXPECT_EQ(abilityState().endedPresentations.size(), 1u);
    EXPECT_EQ(abilityState().endedPresentations.count(8), 1u);
}

TEST_F(MapViewPresentationTest, EffectMarksOfStylesOneAndTwoPlayTheirEffectUntilTheirEnd)
{
    const MonsterPtr creature = markedCreature();
    // The mark covers the creature's tile: the information point less (16, -2).
    const Point centre = tileCorner(101, 100) + Point(16, 16);
    // The bare creature must not already look like the burst, or a missing effect could pass for a
    // drawn one.
    draw();
    ASSERT_FALSE(near(pixel(centre.x, centre.y), burstColor(2), 1));

    struct Case
    {
        uint8 style;
        int endAhead;
        int age; // ms since auxB
        bool shows;
        int phase;
    };
    // The phase is age / 75 modulo 4: 150 gives 2, and 75 * 5 gives 5, which wraps to 1. An auxB
    // still 500 ms ahead counts as phase 0. Without an end time these styles show nothing, unlike
    // the text marks of styles 0 and 3.
    const std::vector<Case> cases = {
        {1, 1000, 150, true, 2}, {2, 1000, 75 * 5, true, 1}, {2, 1000, -500, true, 0},
        {1, -10, 150, false, 0}, {2, 0, 150, false, 0},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.endAhead) + " " + std::to_string(c.age));
        AbilityPresentation mark = markedPresentation(2, c.style);
        mark.effectId = kBurst;
        // Unsigned arithmetic lets a negative age work: subtracting -500 moves auxB 500 ms ahead.
        mark.auxB = serverNow() - c.age;
        mark.endTime = c.endAhead ? serverNow() + c.endAhead : 0;
        abilityState().presentations[2] = mark;
        draw();
        const Pixel shownAt = pixel(centre.x, centre.y);
        // A hidden mark is compared with all four phases, since a check of one could miss an
        // effect drawn at another.
        if(c.shows)
            EXPECT_THAT(shownAt, NearRgb(burstColor(c.phase), 1));
        else
            for(int phase = 0; phase < 4; ++phase)
                EXPECT_FALSE(near(shownAt, burstColor(phase), 1)) << phase;
    }
}
