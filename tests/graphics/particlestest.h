#pragma once

#include <sstream>
#include <string>

#include <framework/graphics/particlemanager.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/stdext/math.h>
#include <tests/support/manualclock.h>
#include <tests/support/resourcedirtest.h>

namespace test {

// The first top-level node of a markup text.
inline QZMLNodePtr parseNode(const std::string& text)
{
    std::istringstream in(text);
    return QZMLDocument::parse(in, "test")->atIndex(0);
}

// Particles files in a fresh mounted directory, the clock under the test's hand from 0 and the
// random generator seeded; the particle manager is emptied afterwards.
class ParticlesTest : public ResourceDirTest
{
protected:
    static constexpr float kStep = particles::kStepSeconds;

    void SetUp() override
    {
        ResourceDirTest::SetUp();
        stdext::set_random_seed(24);
    }
    void TearDown() override
    {
        g_particles.terminate();
        ResourceDirTest::TearDown();
    }

    // Writes /particles/<file>.qzps and imports it.
    bool import(const std::string& file, const std::string& text)
    {
        m_dir.write("particles/" + file + ".qzps", text);
        return g_particles.importParticle("/particles/" + file);
    }
    // Imports a particle type "p" with the keys and an effect "e" of one system with the
    // children, and creates the effect.
    ParticleEffectPtr createEffect(const std::string& particleKeys, const std::string& systemChildren)
    {
        const bool imported =
            import("test", "Particle\n  name: p\n" + particleKeys + "Effect\n  name: e\n  System\n" + systemChildren);
        EXPECT_TRUE(imported);
        return g_particles.createEffect("e");
    }
    // The steps of 0.0166 s that a particle has lived.
    static int steps(const ParticlePtr& particle) { return int(particle->getElapsedTime() / kStep + 0.5f); }

    ManualClock m_clock;
};

} // namespace test
