/*
 * Checks how long missiles fly, when they leave the map and what becomes of an impact effect
 * attached to them. The flight tests give a missile its id and path, place it on the global map
 * and advance a manual clock, whose due events do the landing. Counted subclasses keep the number
 * of live objects, and comparing it with a baseline taken at the start shows whether an event or
 * the map still holds something it should have let go.
 */
#include <gtest/gtest.h>

#include "mapobjectstest.h"

#include <client/objects/missile.h>
#include <client/objects/missileluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>

using test::evalLua;

namespace {

using CountedEffect = test::Counted<Effect>;
using CountedMissile = test::Counted<Missile>;

class MissileTest : public test::MapObjectsTest
{
protected:
    // A missile of the id flying from the one position to the other, placed as the protocol
    // places it.
    static MissilePtr launch(uint16 id, const Position& from, const Position& to)
    {
        MissilePtr missile(new CountedMissile);
        missile->setId(id);
        // The flight counts from here and not from the placement below, so a missile placed late
        // still lands on time.
        missile->setPath(from, to);
        g_map.addThing(missile, from);
        return missile;
    }
    // The effect is returned unplaced, because the missile has to put it on the map when it lands.
    // Its default id is one that missile 15 accepts.
    static EffectPtr impact(uint16 id = 27)
    {
        EffectPtr effect(new CountedEffect);
        effect->setId(id);
        return effect;
    }

    ManualClock m_clock{1000};
    // The two points lie 3 and 4 tiles apart, which makes a distance of 5 and a flight of 750 ms.
    const Position m_from{100, 100, 7};
    const Position m_to{103, 104, 7};
};

} // namespace

TEST_F(MissileTest, FlightTimeIs150MillisecondsATile)
{
    // Distance 5, 1, 1 and 0 tiles; a floor apart counts nothing.
    const struct
    {
        // Distance is a straight line: 30 and 40 tiles make 50, so the last case takes 7500 ms.
        Position to;
        int duration;
    } cases[] = {
        {{103, 104, 7}, 750}, {{100, 99, 7}, 150}, {{99, 100, 6}, 150}, {{100, 100, 7}, 0}, {{130, 140, 7}, 7500}};
    const int baseline = CountedMissile::live();
    for(const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        MissilePtr missile = launch(2, m_from, c.to);
        EXPECT_EQ(missile->getPosition(), m_from);
        // A flight of 0 ms has no moment before its landing to check; it is gone after the next
        // millisecond.
        if(c.duration > 0) {
            advanceAndPump(m_clock, c.duration - 1, 50);
            EXPECT_TRUE(test::isOnMap(missile));
        }
        advanceAndPump(m_clock, 1);
        EXPECT_FALSE(test::isOnMap(missile));
        // Once the test drops its own reference nothing else may hold the landed missile, so the
        // count must be back at the baseline.
        missile = nullptr;
        EXPECT_EQ(CountedMissile::live(), baseline);
    }
}

TEST_F(MissileTest, OnArrivalTheImpactEffectIsPlacedAtTheDestination)
{
    const int baseline = CountedEffect::live() + CountedMissile::live();
    MissilePtr missile = launch(15, m_from, m_to);
    EffectPtr effect = impact();
    ASSERT_TRUE(missile->attachImpactEffect(effect, m_to));
    // Despite its name this is an ordinary counting reference. It keeps the effect readable after
    // the missile has handed it to the map, and it must be cleared before the live objects are
    // counted.
    EffectPtr weak = effect;
    effect = nullptr;

    advanceAndPump(m_clock, 749, 50);
    EXPECT_TRUE(test::isOnMap(missile));
    EXPECT_FALSE(test::isOnMap(weak));
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(test::isOnMap(missile));
    ASSERT_TRUE(test::isOnMap(weak));
    EXPECT_EQ(weak->getPosition(), m_to);

    // The effect then plays its 5 phases of 100 ms and leaves in turn.
    advanceAndPump(m_clock, 500, 50);
    EXPECT_FALSE(test::isOnMap(weak));
    weak = nullptr;
    missile = nullptr;
    EXPECT_EQ(CountedEffect::live() + CountedMissile::live(), baseline);
}

TEST_F(MissileTest, OnlyEffect27AtTheDestinationOfMissile15InFlightIsAttached)
{
    MissilePtr missile = launch(15, m_from, m_to);
    MissilePtr other = launch(2, m_from, m_to);
    // Each of these refusals differs from the accepted call in one thing: the missile's id, a null
    // effect, the effect's id, the floor, the tile.
    EXPECT_FALSE(other->attachImpactEffect(impact(), m_to));
    EXPECT_FALSE(missile->attachImpactEffect(nullptr, m_to));
    EXPECT_FALSE(missile->attachImpactEffect(impact(33), m_to));
    EXPECT_FALSE(missile->attachImpactEffect(impact(), Position(103, 104, 6)));
    EXPECT_FALSE(missile->attachImpactEffect(impact(), m_from));
    ASSERT_TRUE(missile->attachImpactEffect(impact(), m_to));
    EXPECT_FALSE(missile->attachImpactEffect(impact(), m_to)) << "a second effect";

    // A missile not in its floor's list takes none.
    MissilePtr unplaced(new Missile);
    unplaced->setId(15);
    unplaced->setPath(m_from, m_to);
    EXPECT_FALSE(unplaced->attachImpactEffect(impact(), m_to));
    MissilePtr offMap(new Missile);
    offMap->setId(15);
    // Floor 16 has no list to put the missile in, so it is refused although its id, path and
    // target all fit.
    offMap->setPath(Position(100, 100, 16), Position(103, 104, 16));
    g_map.addThing(offMap, Position(100, 100, 16));
    EXPECT_FALSE(offMap->attachImpactEffect(impact(), Position(103, 104, 16)));

    advanceAndPump(m_clock, 750, 50);
    EXPECT_EQ(test::effectsAt(m_to), 1) << "only the attached effect arrives";
    // Lets the effect play its 500 ms to the end, so it does not stay on the global map.
    advanceAndPump(m_clock, 500, 50);
}

TEST_F(MissileTest, AFailedRemovalDropsTheImpactEffect)
{
    const int baseline = CountedEffect::live();
    MissilePtr missile = launch(15, m_from, m_to);
    ASSERT_TRUE(missile->attachImpactEffect(impact(), m_to));
    // The missile is gone before it lands, so its own removal at 750 ms fails. The effect must
    // then be neither placed nor kept alive.
    ASSERT_TRUE(g_map.removeThing(missile));

    advanceAndPump(m_clock, 750, 50);
    EXPECT_EQ(test::effectsAt(m_to), 0);
    EXPECT_EQ(CountedEffect::live(), baseline);
}

TEST_F(MissileTest, ANewPathDropsTheAttachedEffect)
{
    const int baseline = CountedEffect::live();
    MissilePtr missile = launch(15, m_from, m_to);
    ASSERT_TRUE(missile->attachImpactEffect(impact(), m_to));
    // Even a path with the same ends drops the effect, and at once: the count is back before the
    // clock moves.
    missile->setPath(m_from, m_to);
    EXPECT_EQ(CountedEffect::live(), baseline);
    advanceAndPump(m_clock, 750, 50);
    EXPECT_EQ(test::effectsAt(m_to), 0);
}

TEST_F(MissileTest, AFloorKeepsTheNewestMissilesAndLetsTheDroppedOnesGo)
{
    // Flights across the whole map, of about four hours each.
    const Position from(0, 0, 7);
    // A diagonal of 65535 tiles each way is about 92,681 tiles, or some 13,900 s at 150 ms each,
    // so none of these lands during the test.
    const Position to(65535, 65535, 7);
    const int baseline = CountedMissile::live() + CountedEffect::live();
    MissilePtr first = launch(15, from, to);
    ASSERT_TRUE(first->attachImpactEffect(impact(), to));
    // Starts at 1 because the first missile already counts, which fills the floor exactly to its
    // limit.
    for(size_t i = 1; i < Map::kMaxMissilesPerFloor; ++i)
        launch(2, from, to);
    EXPECT_TRUE(test::isOnMap(first));
    // One more than the limit pushes out the oldest.
    const MissilePtr newest = launch(2, from, to);
    EXPECT_EQ(g_map.getFloorMissiles(7).size(), Map::kMaxMissilesPerFloor);
    EXPECT_FALSE(test::isOnMap(first));
    EXPECT_TRUE(test::isOnMap(newest));

    // Within a second nothing but the test holds the dropped one, nor its impact effect; the
    // others fly on.
    advanceAndPump(m_clock, 1000, 100);
    // The one use left is the test's own variable.
    EXPECT_EQ(first->getUseCount(), 1);
    first = nullptr;
    EXPECT_EQ(CountedMissile::live() + CountedEffect::live(), baseline + static_cast<int>(Map::kMaxMissilesPerFloor));
    EXPECT_EQ(g_map.getFloorMissiles(7).size(), Map::kMaxMissilesPerFloor);

    // Cleaned away, they are all let go as soon.
    g_map.cleanDynamicThings();
    advanceAndPump(m_clock, 1000, 100);
    EXPECT_EQ(newest->getUseCount(), 1);
    // Only the newest missile is left over, held by the test.
    EXPECT_EQ(CountedMissile::live() + CountedEffect::live(), baseline + 1);
}

// A script may place a missile a while after giving it its path, or place it again after taking
// it off: its flight still takes it off the map when it lands.
TEST_F(MissileTest, AMissilePlacedLateOrAgainStillLandsOnTime)
{
    const Position to(100, 120, 7); // 3 s away
    MissilePtr late(new CountedMissile);
    late->setId(2);
    late->setPath(m_from, to);
    MissilePtr again = launch(2, m_from, to);
    // Taking it off the map does not end its flight, which goes on counting from its path.
    g_map.removeThing(again);
    // Past the first step of both flights.
    advanceAndPump(m_clock, 1500, 100);
    g_map.addThing(late, m_from);
    g_map.addThing(again, m_from);
    // This makes 2900 ms since both paths were set; the last 100 complete the 3000, although both
    // were placed at 1500.
    advanceAndPump(m_clock, 1400, 100);
    EXPECT_TRUE(test::isOnMap(late));
    EXPECT_TRUE(test::isOnMap(again));
    advanceAndPump(m_clock, 100, 100);
    EXPECT_FALSE(test::isOnMap(late));
    EXPECT_FALSE(test::isOnMap(again));
}

TEST_F(MissileTest, IdsAndLua)
{
    Missile missile;
    // An id past those the missiles have, such as 21, becomes 0 instead of being kept.
    for(const auto& [id, kept] : std::vector<std::pair<uint32, uint32>>{{20, 20}, {21, 0}, {15, 15}, {0, 0}}) {
        missile.setId(id);
        EXPECT_EQ(missile.getId(), kept) << id;
    }
    EXPECT_TRUE(missile.isMissile());
    missile.setId(15);
    EXPECT_EQ(missile.getThingType()->getCategory(), ThingCategoryMissile);

    registerThingLuaFunctions();
    registerMissileLuaFunctions();
    test::runLua("m = Missile.create({}, 3)");
    EXPECT_EQ(evalLua("m:getId()"), "0");
    EXPECT_EQ(evalLua("m:isMissile()"), "true");
    test::runLua("m:setId(15)");
    EXPECT_EQ(evalLua("m:getId()"), "15");
    // Clearing the global and collecting at once frees the script's missile here and not during
    // some later test.
    test::runLua("m = nil collectgarbage()");
}
