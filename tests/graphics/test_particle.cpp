#include <gtest/gtest.h>

#include "particlestest.h"

#include <framework/graphics/attractionaffector.h>
#include <framework/graphics/gravityaffector.h>
#include <framework/graphics/particle.h>
#include <framework/graphics/particletype.h>

namespace {

using test::parseNode;

ParticlePtr makeParticle(float duration, const std::vector<Color>& colors = {Color::white},
                         const std::vector<float>& stops = {0}, const Size& startSize = Size(4, 4),
                         const Size& finalSize = Size(4, 4), float ignorePhysicsAfter = -1,
                         const PointF& velocity = PointF(), const PointF& acceleration = PointF())
{
    return ParticlePtr(new Particle(Point(0, 0), startSize, finalSize, velocity, acceleration, duration,
                                    ignorePhysicsAfter, colors, stops));
}

// Updates the affector until it is active, as a system's steps would.
void activate(ParticleAffector& affector)
{
    for(int i = 0; i < 2; ++i)
        affector.update(0.0166f);
    ASSERT_TRUE(affector.isActive());
}

} // namespace

TEST(ParticleType, KeysSetLimitsInRadiansAndTheDefaultColour)
{
    ParticleType type;
    type.load(parseNode("Particle\n  name: spark\n  size: 8 6\n  final-size: 2 3\n  min-velocity: 5\n"
                        "  velocity-angle: 90\n  duration: 2\n  composition-mode: addition\n  unknown-key: 1\n"));
    EXPECT_EQ(type.name, "spark");
    EXPECT_EQ(type.startSize, Size(8, 6));
    EXPECT_EQ(type.finalSize, Size(2, 3));
    EXPECT_EQ(type.minVelocity, 5);
    EXPECT_EQ(type.maxVelocity, 64);
    EXPECT_FLOAT_EQ(type.minVelocityAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(type.maxVelocityAngle, 1.5707964f);
    // The default angle limits stay as they are, not 2 pi.
    EXPECT_EQ(type.maxPositionAngle, 360);
    EXPECT_EQ(type.minDuration, 2);
    EXPECT_EQ(type.maxDuration, 2);
    EXPECT_EQ(type.compositionMode, Painter::CompositionAdd);
    EXPECT_EQ(type.colors, std::vector<Color>{Color(255, 255, 255, 128)});
    EXPECT_EQ(type.colorsStops, std::vector<float>{0});
    EXPECT_FALSE(type.texture);

    // An unknown mode leaves the mode as it was.
    ParticleType other;
    other.load(parseNode("Particle\n  composition-mode: sideways\n"));
    EXPECT_EQ(other.compositionMode, Painter::CompositionNormal);
}

TEST(ParticleType, BadValuesAndUnequalColourCountsThrow)
{
    const char* bodies[] = {
        "  duration: soon\n",    "  size: 8\n", "  colors: red bleu\n", "  colors: red blue\n  colors-stops: 0\n",
        "  colors-stops: 0 x\n",
    };
    for(const char* body : bodies) {
        ParticleType type;
        EXPECT_THROW(type.load(parseNode(std::string("Particle\n") + body)), stdext::exception) << body;
    }
}

TEST(Particle, ColourStopsInterpolateThenHoldTheLastColour)
{
    // Without colours, white at alpha 128/255 for the whole life.
    const ParticlePtr plain = makeParticle(1, {Color(255, 255, 255, 128)}, {0});
    for(int i = 0; i < 3; ++i) {
        plain->update(0.25f);
        EXPECT_EQ(plain->getColor(), Color(255, 255, 255, 128));
    }

    // Red to blue over the first half of a one-second life, then blue. Passing a stop drops
    // the pair's first colour and leaves the colour as it was for that step.
    const ParticlePtr fading = makeParticle(1, {Color::red, Color::blue}, {0, 0.5f});
    const Color half(0.5f, 0.0f, 0.5f, 1.0f);
    const Color expected[] = {Color::red, half, half, Color::blue};
    for(const Color& colour : expected) {
        fading->update(0.25f);
        EXPECT_EQ(fading->getColor(), colour) << fading->getElapsedTime();
        EXPECT_FALSE(fading->hasFinished());
    }
    fading->update(0.25f);
    EXPECT_TRUE(fading->hasFinished());
}

TEST(Particle, SizeGrowsByATruncatedRateAndStaysCentred)
{
    // 10 to 11 pixels over 2 s is a rate of 0.5, truncated to 0: no growth. 10 to 20 grows
    // 5 pixels per second.
    const ParticlePtr particle = makeParticle(2, {Color::white}, {0}, Size(10, 10), Size(11, 20));
    const int heights[] = {10, 12, 15, 17};
    for(int height : heights) {
        particle->update(0.5f);
        EXPECT_EQ(particle->getSize(), Size(10, height));
        EXPECT_EQ(particle->getRect(), Rect(-5, -height / 2, 10, height));
    }
}

TEST(Particle, VelocityPointsUpAndPhysicsCanStop)
{
    // Up and to the right at 10 px/s, slowed upwards by 20 px/s²; the step uses the velocity
    // from before it. Physics stops after 1 s; the size still grows, centred on the last position.
    const ParticlePtr particle =
        makeParticle(10, {Color::white}, {0}, Size(4, 4), Size(24, 24), 1, PointF(10, 10), PointF(0, -20));
    const PointF positions[] = {{5, -5}, {10, -5}, {10, -5}, {10, -5}};
    const int sizes[] = {4, 5, 6, 7};
    for(int i = 0; i < 4; ++i) {
        particle->update(0.5f);
        EXPECT_EQ(particle->getPosition(), positions[i]) << i;
        const int side = sizes[i];
        EXPECT_EQ(particle->getRect(), Rect(int(positions[i].x) - side / 2, int(positions[i].y) - side / 2, side, side))
            << i;
    }
    EXPECT_EQ(particle->getVelocity(), PointF(10, -10));
}

TEST(Particle, ZeroDurationFinishesAtTheFirstUpdate)
{
    const ParticlePtr particle = makeParticle(0);
    particle->update(0.0166f);
    EXPECT_TRUE(particle->hasFinished());
    EXPECT_FALSE(particle->getRect().isValid());
}

TEST(ParticleAffector, GravityPushesDownUnlessTurned)
{
    const std::pair<const char*, float> cases[] = {{"GravityAffector\n", -9.8f},
                                                   {"GravityAffector\n  angle: 90\n", 9.8f}};
    for(const auto& [node, vy] : cases) {
        GravityAffector gravity;
        gravity.load(parseNode(node));
        activate(gravity);
        const ParticlePtr particle = makeParticle(10);
        gravity.updateParticle(particle, 1);
        EXPECT_NEAR(particle->getVelocity().x, 0, 1e-5) << node;
        EXPECT_NEAR(particle->getVelocity().y, vy, 1e-5) << node;
        // y points up for velocities and down for positions.
        particle->update(1);
        EXPECT_NEAR(particle->getPosition().y, -vy, 1e-5) << node;
    }
}

TEST(ParticleAffector, AttractionPullsTowardsItsPointOrPushesAway)
{
    // The point is 3 px right of and 4 px above the resting particle at the origin; half of
    // the velocity is taken away per second.
    const std::pair<const char*, PointF> cases[] = {
        {"AttractionAffector\n  position: 3 -4\n  acceleration: 10\n  velocity-reduction-percent: 50\n", {3, 4}},
        {"AttractionAffector\n  position: 3 -4\n  acceleration: 10\n  velocity-reduction-percent: 50\n  repelish: "
         "true\n",
         {-3, -4}},
    };
    for(const auto& [node, velocity] : cases) {
        AttractionAffector attraction;
        attraction.load(parseNode(node));
        const ParticlePtr particle = makeParticle(10);
        attraction.updateParticle(particle, 1);
        EXPECT_EQ(particle->getVelocity(), PointF()) << "inactive";
        activate(attraction);
        attraction.updateParticle(particle, 1);
        EXPECT_NEAR(particle->getVelocity().x, velocity.x, 1e-5) << node;
        EXPECT_NEAR(particle->getVelocity().y, velocity.y, 1e-5) << node;
    }
    // A particle on the point is left alone.
    AttractionAffector attraction;
    attraction.load(parseNode("AttractionAffector\n"));
    activate(attraction);
    const ParticlePtr particle = makeParticle(10);
    attraction.updateParticle(particle, 1);
    EXPECT_EQ(particle->getVelocity(), PointF());

    EXPECT_THROW(attraction.load(parseNode("AttractionAffector\n  repelish: yes\n")), stdext::exception);
}

TEST(ParticleAffector, DelayAndDurationBoundItsActivity)
{
    // Active from just after 1 s to 3 s; a duration of 0 finishes at once.
    struct Case
    {
        const char* node;
        float firstActive; // elapsed time before the first step that finds it active
        float finished;    // elapsed time before the step that finds it finished
    };
    const Case cases[] = {{"GravityAffector\n  delay: 1\n  duration: 2\n", 1.0f, 3.0f},
                          {"GravityAffector\n  duration: 0\n", -1, 0.0f}};
    for(const Case& c : cases) {
        GravityAffector affector;
        affector.load(parseNode(c.node));
        float firstActive = -1;
        float elapsed = 0;
        while(!affector.hasFinished() && elapsed < 10) {
            affector.update(0.0166f);
            if(affector.hasFinished())
                break;
            if(affector.isActive() && firstActive < 0)
                firstActive = elapsed;
            elapsed += 0.0166f;
        }
        EXPECT_TRUE(affector.hasFinished()) << c.node;
        if(c.firstActive >= 0) {
            EXPECT_GT(firstActive, c.firstActive) << c.node;
            EXPECT_LE(firstActive, c.firstActive + 0.0166f) << c.node;
        } else {
            EXPECT_LT(firstActive, 0) << c.node;
        }
        EXPECT_GE(elapsed, c.finished) << c.node;
        EXPECT_LT(elapsed, c.finished + 0.0166f) << c.node;
    }
}
