#pragma once

#include <framework/graphics/particletype.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/point.h>

// Creates particles of one particle type in bursts: "burst-count" particles at a time,
// "burst-rate" bursts per second, from its "delay" until "duration" has passed after it (a
// duration of 0 or below never ends).
class ParticleEmitter : public stdext::shared_object
{
public:
    // Throws on a value that does not convert and when no imported particle type is named.
    void load(const QZMLNodePtr& node);
    // Advances by one step of elapsedTime seconds and hands the particles that fall due to the
    // system.
    void update(float elapsedTime, ParticleSystem& system);
    bool hasFinished() const { return m_finished; }

    const ParticleTypePtr& getParticleType() const { return m_particleType; }

private:
    void emitBurst(ParticleSystem& system);

    Point m_position;
    float m_duration = -1.0f;
    float m_delay = 0.0f;
    float m_elapsedTime = 0.0f;
    bool m_finished = false;
    bool m_active = false;
    float m_burstRate = 1.0f;
    int m_currentBurst = 0;
    int m_burstCount = 32;
    ParticleTypePtr m_particleType;
};
