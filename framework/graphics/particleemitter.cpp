/*
 * Turns the passing of time into bursts of particles for a system. The load method settles the
 * timing and the particle type, update works out how many bursts are due by now, and emitBurst
 * draws random start values from the type for them. The count of bursts already made carries over
 * between updates, so no burst is repeated.
 */
#include <framework/graphics/particleemitter.h>

#include <cmath>

#include <framework/graphics/particle.h>
#include <framework/graphics/particlemanager.h>
#include <framework/graphics/particlesystem.h>
#include <framework/graphics/particletype.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/math.h>

void ParticleEmitter::load(const QZMLNodePtr& node)
{
    for(const QZMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
        if(tag == "position")
            m_position = child->value<Point>();
        else if(tag == "duration")
            m_duration = child->value<float>();
        else if(tag == "delay")
            m_delay = child->value<float>();
        else if(tag == "burst-rate")
            m_burstRate = child->value<float>();
        else if(tag == "burst-count")
            m_burstCount = child->value<int>();
        else if(tag == "particle-type")
            m_particleType = g_particles.getParticleType(child->value<std::string>());
    }
    // The type is looked up while loading, so it must have been imported by then; an unknown name
    // gives null and ends here.
    if(!m_particleType)
        throw stdext::exception("emitter didn't provide a valid particle type");
}

void ParticleEmitter::update(float elapsedTime, ParticleSystem& system)
{
    m_elapsedTime += elapsedTime;
    // With a delay of 1 and a duration of 3, the emitter finishes when its time reaches 4, and
    // that step emits nothing.
    if(m_duration > 0 && m_elapsedTime >= m_duration + m_delay) {
        m_finished = true;
        return;
    }
    if(!m_active) {
        if(m_elapsedTime <= m_delay)
            return;
        m_active = true;
    }
    // The added 1 makes burst 0 due as soon as the delay has passed. At 2 bursts per second, 1.2
    // seconds after the delay, floor(2.4) + 1 = 3, so bursts 0 to 2 are due; a long step emits
    // several at once.
    const int nextBurst = particles::truncate(std::floor((m_elapsedTime - m_delay) * m_burstRate)) + 1;
    for(; m_currentBurst < nextBurst; ++m_currentBurst)
        emitBurst(system);
    m_currentBurst = nextBurst;
}

void ParticleEmitter::emitBurst(ParticleSystem& system)
{
    const ParticleType& type = *m_particleType;
    // Every particle of a burst starts at the same point, offset in position coordinates.
    const float radius = stdext::random_range(type.minPositionRadius, type.maxPositionRadius);
    // Angles go straight to cos and sin, so they must be in radians here.
    const float angle = stdext::random_range(type.minPositionAngle, type.maxPositionAngle);
    // The sum is made in double and then clamped, as adding two ints could overflow.
    const Point position(particles::truncate(m_position.x + double(particles::truncate(std::cos(angle) * radius))),
                         particles::truncate(m_position.y + double(particles::truncate(std::sin(angle) * radius))));

    // Unlike the start point, these values are drawn anew for each particle, so a burst spreads
    // out. A count of 0 or less emits nothing.
    for(int i = 0; i < m_burstCount; ++i) {
        const float duration = stdext::random_range(type.minDuration, type.maxDuration);
        const float speed = stdext::random_range(type.minVelocity, type.maxVelocity);
        const float velocityAngle = stdext::random_range(type.minVelocityAngle, type.maxVelocityAngle);
        const float acceleration = stdext::random_range(type.minAcceleration, type.maxAcceleration);
        const float accelerationAngle = stdext::random_range(type.minAccelerationAngle, type.maxAccelerationAngle);
        system.addParticle(ParticlePtr(new Particle(
            position, type.startSize, type.finalSize,
            PointF(speed * std::cos(velocityAngle), speed * std::sin(velocityAngle)),
            PointF(acceleration * std::cos(accelerationAngle), acceleration * std::sin(accelerationAngle)), duration,
            type.ignorePhysicsAfter, type.colors, type.colorsStops, type.compositionMode, type.texture)));
    }
}
