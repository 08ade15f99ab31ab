/*
 * Exercises the global particle manager from text definitions to running effects. Importing a file
 * turns its nodes into particle types and effect types kept by name; creating an effect looks
 * those names up and builds systems with emitters, and polling moves them along the time that
 * m_clock gives. The tests check names, log lines and object counts at each of these stages, and
 * finally reach the same manager through Lua. Because g_particles is shared state, a test that
 * needs an empty manager halfway through calls terminate itself.
 */
#include <gtest/gtest.h>

#include "particlestest.h"

#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particleluafunctions.h>
#include <framework/lua/luainterface.h>
#include <tests/platform/logcapture.h>
#include <tests/support/luarunner.h>

namespace {

using ParticleManagerTest = test::ParticlesTest;

// The emitter refers to its particle by the name "spark", while the effect is called "sparks", so
// the two lookups cannot be confused. There are as many stops as colors, which the import
// requires.
const char* const kSparks = "Particle\n"
                            "  name: spark\n"
                            "  duration: 1\n"
                            "  colors: red blue\n"
                            "  colors-stops: 0 0.5\n"
                            "  composition-mode: addition\n"
                            "Effect\n"
                            "  name: sparks\n"
                            "  description: A burst of sparks\n"
                            "  System\n"
                            "    Emitter\n"
                            "      position: 10 20\n"
                            "      burst-rate: 2\n"
                            "      burst-count: 5\n"
                            "      particle-type: spark\n"
                            "    GravityAffector\n"
                            "      angle: 270\n"
                            "      gravity: 10\n";

} // namespace

TEST_F(ParticleManagerTest, ImportCompletesTheFileNameAndReplacesTypesByName)
{
    EXPECT_TRUE(import("sparks", kSparks));
    // Importing the same file again, this time with its extension, must find the same path and
    // replace the entries, so the count below stays at one.
    EXPECT_TRUE(g_particles.importParticle("/particles/sparks.qzps"));
    ASSERT_EQ(g_particles.getEffectsTypes().size(), 1u);
    const ParticleEffectTypePtr type = g_particles.getEffectsTypes().at("sparks");
    EXPECT_EQ(type->getDescription(), "A burst of sparks");
    ASSERT_TRUE(g_particles.getParticleType("spark"));
    EXPECT_EQ(g_particles.getParticleType("spark")->compositionMode, Painter::CompositionAdd);

    // A running effect keeps the types it was built from when they are replaced.
    const ParticleEffectPtr effect = g_particles.createEffect("sparks");
    ASSERT_TRUE(effect);
    // Taken before the second import, this pointer shows whether a replacement makes a new object
    // or changes the existing one in place. In the latter case its composition mode would turn
    // into multiply too.
    const ParticleTypePtr old = effect->getSystems().at(0)->getEmitters().front()->getParticleType();
    EXPECT_TRUE(import("again", "Particle\n  name: spark\n  composition-mode: multiply\n"));
    EXPECT_EQ(g_particles.getParticleType("spark")->compositionMode, Painter::CompositionMultiply);
    EXPECT_EQ(old->compositionMode, Painter::CompositionAdd);

    // Capturing starts after the successful imports, so the single expected line belongs to the
    // missing file.
    LogCapture log;
    EXPECT_FALSE(g_particles.importParticle("/particles/missing"));
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests for a prefix; the reason that follows the path is left open.
    EXPECT_EQ(log.lines()[0].rfind("ERROR: could not load particles file /particles/missing.qzps: ", 0), 0u)
        << log.lines()[0];
}

TEST_F(ParticleManagerTest, FailedImportKeepsTheNodesBeforeTheBadOne)
{
    // One capture serves both files, so its lines add up and the check in the loop looks at the
    // last one.
    LogCapture log;
    // In the first file the bad value stands on the fifth line, after two lines for "first" and
    // two for "second", hence the ":5" in the message. In the second file two colors meet a single
    // stop, an error reported without a line.
    const std::pair<const char*, const char*> files[] = {
        {"Particle\n  name: first\nParticle\n  name: second\n  min-velocity: fast\nParticle\n  name: third\n",
         "QZML error in '/particles/bad.qzps:5': failed to cast node value 'fast' to type 'float'"},
        {"Particle\n  name: first\nParticle\n  name: second\n  colors: red blue\n  colors-stops: 0\nParticle\n  name: "
         "third\n",
         "particle colors must be equal to colorstops-1"},
    };
    for(const auto& [text, error] : files) {
        EXPECT_FALSE(import("bad", text));
        // Nodes are taken in file order and there is no rollback: "first" stays registered, the
        // failing "second" is not added, and the import stops before "third".
        EXPECT_TRUE(g_particles.getParticleType("first"));
        EXPECT_FALSE(g_particles.getParticleType("second"));
        EXPECT_FALSE(g_particles.getParticleType("third"));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(),
                  std::string("ERROR: could not load particles file /particles/bad.qzps: ") + error);
        // Without this reset, the "first" of this round could satisfy the check of the next one
        // even if its own import had registered nothing.
        g_particles.terminate();
    }
}

TEST_F(ParticleManagerTest, EffectsFindTheirParticleTypesWhenTheyAreCreated)
{
    // The effect comes before its particle type in the file.
    EXPECT_TRUE(import("late", "Effect\n  name: glow\n  System\n    Emitter\n      particle-type: dot\n"
                               "Effect\n  name: lost\n  System\n    Emitter\n      particle-type: nowhere\n"
                               "Particle\n  name: dot\n"));
    // The lookup of "dot" happens here and not during the import, so the order of nodes in a file
    // does not matter. The returned pointer is not kept; the manager's own list keeps the effect,
    // as the last check shows.
    EXPECT_TRUE(g_particles.createEffect("glow"));

    LogCapture log;
    // The import accepted "lost" although its particle type does not exist; the error appears when
    // the effect is created.
    EXPECT_FALSE(g_particles.createEffect("lost"));
    EXPECT_FALSE(g_particles.createEffect("nothing"));
    EXPECT_EQ(log.lines(), std::vector<std::string>(
                               {"ERROR: failed to create effect 'lost': emitter didn't provide a valid particle type",
                                "ERROR: failed to create effect 'nothing': effect type not found"}));
    // A failed lookup must not leave an empty entry behind, as operator[] on a map would.
    EXPECT_EQ(g_particles.getEffectsTypes().count("nothing"), 0u);
    EXPECT_FALSE(g_particles.getParticleType("nowhere"));
    // Of the three attempts just "glow" joined the running list; a failed creation adds nothing.
    EXPECT_EQ(g_particles.getEffects().size(), 1u);
}

TEST_F(ParticleManagerTest, FinishedEffectLeavesTheRunningListAFewPollsLater)
{
    // One burst at the first step; the emitter finishes at the second, the particle at its
    // fourth update and is dropped at the fifth step.
    const ParticleEffectPtr effect = createEffect(
        "  duration: 0.04\n",
        "    Emitter\n      particle-type: p\n      burst-rate: 0\n      burst-count: 1\n      duration: 0.03\n");
    ASSERT_TRUE(effect);
    // Holding the system here lets the loop go on reading it after the effect has dropped it at
    // the seventh poll.
    const ParticleSystemPtr system = effect->getSystems().at(0);
    struct State
    {
        size_t particles;
        bool systemFinished;
        size_t systems;
        size_t effects;
    };
    // One row for each poll, in order. Each level notices the end of the level below one update
    // later, so particle, system and effect disappear at the fifth, seventh and eighth polls and
    // not together.
    const State states[] = {
        {1, false, 1, 1},
        {1, false, 1, 1},
        {1, false, 1, 1},
        {1, false, 1, 1},
        // The last particle is gone; the system marks itself finished at its next due update,
        // the effect drops it at the next one and the manager drops the effect at the poll after.
        {0, false, 1, 1},
        {0, true, 1, 1},
        {0, true, 0, 1},
        {0, true, 0, 0},
    };
    int poll = 0;
    for(const State& state : states) {
        ++poll;
        // A poll every 16.7 ms is slightly more than a step of 16.6 ms, so each poll runs exactly
        // one step. The surplus grows by 0.1 ms a poll and reaches just 0.8 ms after eight, far
        // from an extra step.
        m_clock.setMicros(poll * 16700);
        g_particles.poll();
        EXPECT_EQ(system->getParticles().size(), state.particles) << poll;
        EXPECT_EQ(system->hasFinished(), state.systemFinished) << poll;
        EXPECT_EQ(effect->getSystems().size(), state.systems) << poll;
        EXPECT_EQ(g_particles.getEffects().size(), state.effects) << poll;
    }
}

TEST_F(ParticleManagerTest, ScriptsImportFilesAndReadTheEffectTypes)
{
    g_lua.init();
    registerParticleLuaFunctions();
    // The file is written without importing it, since the first script below has to do that.
    m_dir.write("particles/sparks.qzps", kSparks);
    // The order matters: the first expression imports the file that the next two read. Results are
    // compared as text, so a missing effect type reads "nil".
    const std::pair<std::string, std::string> cases[] = {
        {"g_particles.importParticle('/particles/sparks')", "true"},
        {"g_particles.getEffectsTypes().sparks:getName()", "sparks"},
        {"g_particles.getEffectsTypes().sparks:getDescription()", "A burst of sparks"},
        {"ParticleEffectType.create():getName() == ''", "true"},
        {"g_particles.getEffectsTypes().other", "nil"},
    };
    for(const auto& [expression, expected] : cases)
        EXPECT_EQ(test::evalLua(expression), expected) << expression;
    {
        // The failed import logs an error, which this capture takes in a scope of its own.
        LogCapture log;
        EXPECT_EQ(test::evalLua("g_particles.importParticle('/particles/none')"), "false");
    }
    // The manager is emptied while the Lua state still exists, because scripts have been handed
    // its effect types.
    g_particles.terminate();
    g_lua.closeLuaState();
}
