#include <benchmark/benchmark.h>

#include <string>

#include <framework/core/resourcemanager.h>
#include <framework/graphics/particlemanager.h>
#include <framework/stdext/math.h>
#include <tests/support/manualclock.h>
#include <tests/support/tempdir.h>

namespace {

constexpr int kEffects = 10;
constexpr int kParticlesPerEffect = 500;

// An effect of one burst of 500 long-lived particles under gravity and attraction, imported
// from a particles file in a temporary directory.
class ParticleBench
{
public:
    ParticleBench()
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_resources.writeFileContents("/bench.qzps",
                                      "Particle\n  name: spark\n  duration: 10\n  colors: red yellow #ffffff00\n"
                                      "  colors-stops: 0 0.3 1\n  start-size: 4 4\n  final-size: 12 12\n"
                                      "Effect\n  name: burst\n  System\n    Emitter\n      particle-type: spark\n"
                                      "      burst-rate: 0\n      burst-count: " +
                                          std::to_string(kParticlesPerEffect) +
                                          "\n    GravityAffector\n    AttractionAffector\n      position: 100 100\n");
        stop();
        stdext::set_random_seed(1);
    }
    ~ParticleBench()
    {
        g_particles.terminate();
        g_resources.terminate();
    }

    // Creates the effects at the clock's time and lets the first step make their particles.
    void start(ManualClock& clock)
    {
        for(int i = 0; i < kEffects; ++i)
            g_particles.createEffect("burst");
        clock.advance(17);
        g_particles.poll();
    }

    // Drops the running effects; the types are imported afresh.
    void stop()
    {
        g_particles.terminate();
        g_particles.importParticle("/bench");
    }

private:
    test::TempDir m_dir;
};

// One simulated second at 60 frames per second: 60 polls of about one step each.
void BM_ParticlesOneSecondOfFrames(benchmark::State& state)
{
    ParticleBench bench;
    ManualClock clock;
    for(auto _ : state) {
        state.PauseTiming();
        bench.start(clock);
        state.ResumeTiming();
        for(int frame = 0; frame < 60; ++frame) {
            clock.setMicros(clock.millis() * 1000 + 16667);
            g_particles.poll();
        }
        state.PauseTiming();
        bench.stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEffects * kParticlesPerEffect * 60);
}
BENCHMARK(BM_ParticlesOneSecondOfFrames)->Unit(benchmark::kMillisecond);

// The same second caught up in one poll after 0.5 s and another after the rest.
void BM_ParticlesCatchUp(benchmark::State& state)
{
    ParticleBench bench;
    ManualClock clock;
    for(auto _ : state) {
        state.PauseTiming();
        bench.start(clock);
        state.ResumeTiming();
        clock.advance(500);
        g_particles.poll();
        clock.advance(500);
        g_particles.poll();
        state.PauseTiming();
        bench.stop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEffects * kParticlesPerEffect * 60);
}
BENCHMARK(BM_ParticlesCatchUp)->Unit(benchmark::kMillisecond);

} // namespace
