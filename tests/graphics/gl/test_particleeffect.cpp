/*
 * Writes a picture and a particle definition, imports them, and checks the pixels after one update
 * and one render of the effect. restingParticle() and emitterAt() build the definition text so
 * that each particle rests at a known place. The random seed and m_clock are set by hand to keep
 * the result repeatable, and poll() comes before render() so that the emitters have put out their
 * particles.
 */
#include "resourcegltest.h"

#include <framework/graphics/particlemanager.h>
#include <framework/graphics/texturemanager.h>
#include <framework/stdext/math.h>
#include <tests/support/manualclock.h>

namespace {

class ParticleEffectDraw : public ResourceGlTest
{
protected:
    void SetUp() override
    {
        ResourceGlTest::SetUp();
        stdext::set_random_seed(24);
    }
    void TearDown() override
    {
        // Both globals outlive the test, so they are emptied while the base fixture is still set
        // up.
        g_particles.terminate();
        g_textures.clearCache();
        ResourceGlTest::TearDown();
    }

    Pixel rgb(int x, int y) const
    {
        // Alpha is forced to 255 so that the probes compare colour only.
        Pixel p = pixel(x, y);
        p[3] = 255;
        return p;
    }

    ManualClock m_clock;
};

// A particle type that stays where its emitter puts it.
std::string restingParticle(const std::string& name, const std::string& keys)
{
    return "Particle\n  name: " + name +
           "\n  size: 10 10\n  duration: 100\n  velocity: 0\n  acceleration: 0\n"
           "  position-radius: 0\n" +
           keys;
}

std::string emitterAt(const std::string& type, const std::string& position)
{
    return "  System\n    Emitter\n      particle-type: " + type +
           "\n      burst-count: 1\n      position: " + position + "\n";
}

} // namespace

TEST_F(ParticleEffectDraw, ParticlesDrawFilledOrTexturedAndTheModeIsRestored)
{
    write("spark.png", solidPng(4, 4, Color::green));
    write("particles/draw.qzps",
          restingParticle("dot", "  colors: red\n") +
              restingParticle("pic", "  colors: white\n  texture: /spark\n  composition-mode: addition\n") +
              "Effect\n  name: both\n" + emitterAt("dot", "20 20") + emitterAt("pic", "60 20"));
    ASSERT_TRUE(g_particles.importParticle("/particles/draw"));
    const TexturePtr texture = g_particles.getParticleType("pic")->texture;
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isSmooth());

    const ParticleEffectPtr effect = g_particles.createEffect("both");
    ASSERT_TRUE(effect);
    m_clock.setMillis(17);
    g_particles.poll();

    m_painter->clear(Color::black);
    effect->render();
    // Each 10 x 10 particle is centred on its emitter.
    const std::pair<Point, Pixel> probes[] = {
        {{15, 15}, {255, 0, 0, 255}}, {{24, 24}, {255, 0, 0, 255}}, {{14, 14}, {0, 0, 0, 255}},
        {{55, 15}, {0, 255, 0, 255}}, {{64, 24}, {0, 255, 0, 255}}, {{65, 25}, {0, 0, 0, 255}},
    };
    // Around x = 20 a 10 pixel particle covers 15 to 24, and around 60 it covers 55 to 64, so 14
    // and 65 must stay black.
    for(const auto& [point, expected] : probes)
        EXPECT_EQ(rgb(point.x, point.y), expected) << point.x << "," << point.y;
    // The second particle type draws with addition, which must not leak into later draws.
    EXPECT_EQ(m_painter->getCompositionMode(), Painter::CompositionNormal);
}
