/*
 * Checks how long an effect stays on the map, what keeps it alive and which ids it accepts. The
 * tests move a manual clock while pumping the dispatcher, so removal can be pinned to a single
 * millisecond, and they compare the count of live effects with a baseline to see references
 * released.
 */
#include <gtest/gtest.h>

#include "mapobjectstest.h"

#include <client/objects/effect.h>
#include <client/objects/effectluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>

using test::evalLua;

namespace {

using CountedEffect = test::Counted<Effect>;

class EffectTest : public test::MapObjectsTest
{
protected:
    ManualClock m_clock{1000};
    const Position m_pos{100, 100, 7};
};

} // namespace

TEST_F(EffectTest, LeavesTheMapOnceEveryPhaseWasShown)
{
    // id, phases of its appearance, time on the map.
    const struct
    {
        uint16 id;
        int phases;
        // Milliseconds for the whole run of phases: 3000 over 10 phases is 300 each, 500 over 5 is
        // 100, 300 over 4 is 75.
        int lifetime;
    } cases[] = {{33, 10, 3000}, {27, 5, 500}, {4, 4, 300}};
    const int baseline = CountedEffect::live();
    for(const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EffectPtr effect(new CountedEffect);
        effect->setId(c.id);
        ASSERT_EQ(effect->getAnimationPhases(), c.phases);
        g_map.addThing(effect, m_pos);
        EXPECT_EQ(effect->getPosition(), m_pos);

        advanceAndPump(m_clock, c.lifetime - 1, 50);
        EXPECT_TRUE(test::isOnMap(effect));
        advanceAndPump(m_clock, 1);
        EXPECT_FALSE(test::isOnMap(effect));
        // With the effect off the map this should be the last reference, so a count above the
        // baseline means something still holds it.
        effect = nullptr;
        EXPECT_EQ(CountedEffect::live(), baseline);
    }
}

TEST_F(EffectTest, AnEffectNeverPlacedStaysWithItsHolder)
{
    const int baseline = CountedEffect::live();
    EffectPtr effect(new CountedEffect);
    effect->setId(4);
    advanceAndPump(m_clock, 5000, 500);
    EXPECT_EQ(CountedEffect::live(), baseline + 1);
    effect = nullptr;
    EXPECT_EQ(CountedEffect::live(), baseline);
}

TEST_F(EffectTest, IdsPastTheEffectAppearancesBecomeZero)
{
    Effect effect;
    // 40 is the last id kept. 70000 exceeds 16 bits, and its low 16 bits, 4464, also lie past 40.
    for(const auto& [id, kept] :
        std::vector<std::pair<uint32, uint32>>{{40, 40}, {41, 0}, {70000, 0}, {1, 1}, {0, 0}}) {
        effect.setId(id);
        EXPECT_EQ(effect.getId(), kept) << id;
    }
    EXPECT_TRUE(effect.isEffect());
    effect.setId(33);
    EXPECT_EQ(effect.getThingType()->getCategory(), ThingCategoryEffect);
    EXPECT_EQ(effect.rawGetThingType(), effect.getThingType().get());
}

TEST_F(EffectTest, LuaCreateDropsItsArguments)
{
    registerThingLuaFunctions();
    registerEffectLuaFunctions();
    test::runLua("e = Effect.create(7, 'x')");
    EXPECT_EQ(evalLua("e:getId()"), "0");
    EXPECT_EQ(evalLua("e:isEffect()"), "true");
    test::runLua("e:setId(27)");
    EXPECT_EQ(evalLua("e:getId()"), "27");
    test::runLua("e:setId(41)");
    EXPECT_EQ(evalLua("e:getId()"), "0");
    // Clearing the global and collecting releases Lua's reference within the test.
    test::runLua("e = nil collectgarbage()");
}
