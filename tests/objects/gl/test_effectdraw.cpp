/*
 * Checks which frame an effect draws: the phase comes from the time since it was placed on the
 * map, the x and y patterns from the offset handed to the draw call. The fixture holds a manual
 * clock that starts at 1000 ms and draws into a recording painter. What was recorded is then
 * compared with the calls frameDraw() gives for the expected frame.
 */
#include "mapobjectsgltest.h"

#include <client/objects/effect.h>
#include <tests/support/dispatcherpump.h>

namespace {

class EffectDraw : public test::MapObjectsGlTest
{
protected:
    EffectPtr placed(uint16 id)
    {
        EffectPtr effect(new Effect);
        effect->setId(id);
        g_map.addThing(effect, Position(100, 100, 7));
        return effect;
    }
    std::vector<std::string> drawn(const EffectPtr& effect, int offsetX = 0, int offsetY = 0, bool animate = true)
    {
        test::TextRecordingPainter painter;
        effect->drawEffect(m_dest, 1.0f, animate, offsetX, offsetY);
        return painter.take();
    }

    ManualClock m_clock{1000};
    const Point m_dest{200, 200};
};

} // namespace

TEST_F(EffectDraw, ThePhaseFollowsTheTimeOnTheMap)
{
    EffectPtr effect = placed(5);
    ThingType* type = effect->rawGetThingType();
    ASSERT_EQ(type->getAnimationPhases(), 10);
    // 75 ms a phase; past the last phase the last one stays.
    const std::pair<int, int> times[] = {{0, 0}, {74, 0}, {75, 1}, {680, 9}, {1000, 9}};
    for(const auto& [elapsed, phase] : times) {
        m_clock.setMillis(1000 + elapsed);
        // The phase is the whole quotient by 75: 74 gives 0, 75 gives 1 and 680 gives 9. At 1000
        // ms the quotient would be 13, which is held at 9.
        EXPECT_EQ(drawn(effect), frameDraw(type, m_dest, 0, 0, phase)) << elapsed;
    }
    EXPECT_EQ(drawn(effect, 0, 0, false), frameDraw(type, m_dest, 0, 0, 0)) << "animation off";
    // Phases 9 and 0 must record differently, or the comparisons above would pass for a wrong
    // phase too.
    EXPECT_NE(frameDraw(type, m_dest, 0, 0, 9), frameDraw(type, m_dest, 0, 0, 0));
    advanceAndPump(m_clock, 1, 1);
}

TEST_F(EffectDraw, PatternsComeFromTheDistanceToTheCentre)
{
    EffectPtr effect(new Effect);
    effect->setId(5);
    ThingType* type = effect->rawGetThingType();
    ASSERT_EQ(type->getNumPatternX(), 4);
    ASSERT_EQ(type->getNumPatternY(), 2);
    // Never placed: phase 0 however long it lived.
    m_clock.advance(5000);
    // Offsets (tile minus centre) and the patterns they give.
    const struct
    {
        int dx, dy, x, y;
    } cases[] = {{-3, 0, 1, 0}, {3, 1, 3, 1}, {-4, -1, 0, 1}, {5, -2, 1, 0}, {0, 0, 0, 0}};
    // The remainder is never negative: -3 over 4 columns gives 1, and -1 over 2 rows gives 1.
    for(const auto& c : cases)
        EXPECT_EQ(drawn(effect, c.dx, c.dy), frameDraw(type, m_dest, c.x, c.y, 0)) << c.dx << " " << c.dy;
}

TEST_F(EffectDraw, IdZeroAndAppearancesWithoutPatternsOrPhases)
{
    EffectPtr none(new Effect);
    EXPECT_TRUE(drawn(none).empty());

    // An appearance whose counts are 0 draws pattern 0 and phase 0 instead of dividing by 0.
    datgen::DatFile file = test::mapObjectsDat();
    file.at(2, 6).group().patternX = 0;
    file.at(2, 6).group().patternY = 0;
    file.at(2, 6).group().phases = 0;
    write("things.dat", datgen::build(file, {1000}));
    ASSERT_TRUE(g_things.loadDat("things"));
    EffectPtr empty = placed(6);
    m_clock.advance(100);
    // With 4 x 2 patterns the offset (-3, 5) would select (1, 1), so a count of 0 really is what
    // leads to (0, 0).
    EXPECT_EQ(drawn(empty, -3, 5), frameDraw(empty->rawGetThingType(), m_dest, 0, 0, 0));
    pumpDispatcher();
}
