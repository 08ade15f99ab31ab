/*
 * Runs particle systems under a clock set by hand and checks what each poll makes of the time that
 * has passed. The tests share one pattern: build an effect from particle text and system text,
 * take its first system, set the clock, poll, then look at particles, emitters or the finished
 * flag. Time is consumed in fixed steps of 16.6 ms, so the expected counts and ages follow from
 * how many whole steps fit into the clock's value. The clock has to be set before the poll that
 * should see it.
 */
#include <gtest/gtest.h>

#include "particlestest.h"

#include <set>

namespace {

using ParticleSystemTest = test::ParticlesTest;

// Lives far longer than any of these tests.
const char* const kLongLived = "  duration: 100\n";

// Turns each particle's elapsed time back into a number of steps. Adding 0.5 before the cut to int
// rounds to the nearest step, so a float sum of 5.9999 steps counts as 6 and not 5. A multiset
// ignores the order of the particles but still counts two of the same age twice.
std::multiset<int> particleSteps(const ParticleSystemPtr& system)
{
    std::multiset<int> steps;
    for(const ParticlePtr& particle : system->getParticles())
        steps.insert(int(particle->getElapsedTime() / particles::kStepSeconds + 0.5f));
    return steps;
}

} // namespace

TEST_F(ParticleSystemTest, EmitterBurstsOncePerSecondUntilItsDurationEnds)
{
    const ParticleEffectPtr effect = createEffect(
        kLongLived,
        "    Emitter\n      particle-type: p\n      burst-rate: 1\n      burst-count: 4\n      duration: 3\n");
    ASSERT_TRUE(effect);
    const ParticleSystemPtr system = effect->getSystems().at(0);
    // The first burst comes in the first step; the next ones once 1 s and 2 s have passed.
    const std::pair<int, size_t> counts[] = {{100, 4}, {990, 4}, {1100, 8}, {2100, 12}, {2990, 12}, {4000, 12}};
    // The polls at 990 and 2990 ms come just before a second is full and must add nothing. At 4000
    // ms the count stays at 12, because the burst that would come at 3 s falls at the end of the
    // duration.
    for(const auto& [millis, count] : counts) {
        m_clock.setMillis(millis);
        g_particles.poll();
        EXPECT_EQ(system->getParticles().size(), count) << millis;
    }
    // The finished emitter is removed while its particles, which live for 100 s, remain.
    EXPECT_TRUE(system->getEmitters().empty());
}

TEST_F(ParticleSystemTest, LateUpdateCatchesUpStepByStep)
{
    const ParticleEffectPtr effect =
        createEffect(kLongLived, "    Emitter\n      particle-type: p\n      burst-rate: 10\n      burst-count: 1\n");
    const ParticleSystemPtr system = effect->getSystems().at(0);
    // 0.5 s make 30 steps in one update. The bursts of 0 s, 0.1 s, ... 0.4 s each come in the
    // step in which they fall due (1, 7, 13, 19 and 25), so their particles have lived 30, 24,
    // 18, 12 and 6 steps.
    m_clock.setMillis(500);
    // Thirty steps cover 498 ms, so the burst of 0.5 s is not due yet and five particles are
    // expected. An age includes the step of birth: a particle born in step 7 has lived 30 - 7 + 1
    // = 24 steps.
    g_particles.poll();
    EXPECT_EQ(particleSteps(system), std::multiset<int>({30, 24, 18, 12, 6}));
}

TEST_F(ParticleSystemTest, StepsFallDueEvery16Point6MillisecondsWithTheRemainderCarried)
{
    // A burst rate of 0 makes exactly one burst, when the emitter becomes active.
    const ParticleEffectPtr effect =
        createEffect(kLongLived, "    Emitter\n      particle-type: p\n      burst-rate: 0\n      burst-count: 1\n");
    const ParticleSystemPtr system = effect->getSystems().at(0);
    // Clock values in microseconds with the ages expected after each poll. At 10 ms no step is
    // due. If the remainder were dropped at 50 ms, the fourth step would wait until 66.6 ms and
    // the poll at 66.5 ms would still show 3. At 2 s, 2000 / 16.6 gives 120 whole steps.
    const std::pair<stdext::ticks_t, std::multiset<int>> polls[] = {
        {10000, {}},
        // 3 steps, keeping 0.2 ms: the next step is due at 66.4 ms, not 66.6 ms.
        {50000, {3}},
        {66300, {3}},
        {66500, {4}},
        {2000000, {120}},
    };
    for(const auto& [micros, steps] : polls) {
        m_clock.setMicros(micros);
        g_particles.poll();
        EXPECT_EQ(particleSteps(system), steps) << micros;
    }
}

TEST_F(ParticleSystemTest, EmitterOfDurationZeroBurstsForever)
{
    const ParticleEffectPtr effect = createEffect(
        kLongLived, "    Emitter\n      particle-type: p\n      burst-count: 2\n      duration: 0\n      delay: 0.5\n");
    const ParticleSystemPtr system = effect->getSystems().at(0);
    m_clock.setMillis(500);
    g_particles.poll();
    // At 500 ms the steps taken cover 498 ms, which is short of the delay.
    EXPECT_TRUE(system->getParticles().empty()) << "still waiting for its delay";
    // Bursts at 0.5 s, 1.5 s, ... 10.5 s.
    m_clock.setMillis(10600);
    g_particles.poll();
    // Eleven bursts of two particles each. The 638 steps that fit into 10.6 s reach 10.59 s, past
    // the last burst at 10.5 s.
    EXPECT_EQ(system->getParticles().size(), 22u);
    EXPECT_EQ(system->getEmitters().size(), 1u);
}

TEST_F(ParticleSystemTest, SystemOfAffectorsOnlyFinishesAtItsFirstDueUpdate)
{
    const ParticleEffectPtr effect = createEffect("", "    GravityAffector\n    UnknownAffector\n    Other\n");
    const ParticleSystemPtr system = effect->getSystems().at(0);
    // Nodes of an unknown kind are skipped without failing the effect, so the gravity affector
    // alone remains.
    EXPECT_EQ(system->getAffectors().size(), 1u);
    // No step is due at 10 ms, so the system, though it has nothing to emit, is not yet marked. At
    // 17 ms the first step runs and marks it.
    m_clock.setMillis(10);
    g_particles.poll();
    EXPECT_FALSE(system->hasFinished());
    m_clock.setMillis(17);
    g_particles.poll();
    EXPECT_TRUE(system->hasFinished());
}

TEST_F(ParticleSystemTest, EveryEffectGetsItsOwnRandomParticles)
{
    const ParticleEffectPtr first =
        createEffect(kLongLived, "    Emitter\n      particle-type: p\n      burst-count: 3\n");
    // Created from the same definition as the first, so a difference between the two can come from
    // the random values alone.
    const ParticleEffectPtr second = g_particles.createEffect("e");
    ASSERT_TRUE(second);
    m_clock.setMillis(17);
    g_particles.poll();
    const auto velocities = [](const ParticleEffectPtr& effect) {
        std::vector<std::pair<float, float>> out;
        for(const ParticlePtr& particle : effect->getSystems().at(0)->getParticles())
            out.emplace_back(particle->getVelocity().x, particle->getVelocity().y);
        return out;
    };
    // The sizes are settled first, since lists of different lengths would also compare as unequal.
    ASSERT_EQ(velocities(first).size(), 3u);
    ASSERT_EQ(velocities(second).size(), 3u);
    EXPECT_NE(velocities(first), velocities(second));
    EXPECT_NE(first->getSystems().at(0), second->getSystems().at(0));
}

TEST_F(ParticleSystemTest, ExtremeValuesOfAFileStayWithinTheCoordinateRange)
{
    // The sizes and positions sit at both ends of the int range, while the radius and velocity
    // exceed the largest float, about 3.4e38.
    const ParticleEffectPtr effect = createEffect(
        "  size: 2147483647 -2147483648\n  max-position-radius: 99999999999999999999999999999999999999999\n"
        "  velocity: 99999999999999999999999999999999999999999\n  duration: 100\n",
        "    Emitter\n      particle-type: p\n      burst-count: 3\n      position: 2147483647 -2147483648\n");
    // Six steps pass, so the extreme velocity acts on the particles several times before their
    // rectangles are read.
    m_clock.setMillis(100);
    g_particles.poll();
    const ParticleSystemPtr system = effect->getSystems().at(0);
    ASSERT_EQ(system->getParticles().size(), 3u);
    for(const ParticlePtr& particle : system->getParticles()) {
        const Rect& rect = particle->getRect();
        // An edge combines the particle's position with its size, so the bound is a multiple of
        // the limit.
        for(int coordinate : {rect.left(), rect.top(), rect.right(), rect.bottom()})
            EXPECT_LE(std::abs(coordinate), 3 * particles::kCoordinateLimit);
    }
}
