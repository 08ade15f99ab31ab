#pragma once

#include <framework/graphics/particledeclarations.h>
#include <framework/qzml/qzmldeclarations.h>

// Changes the velocity of every particle of its system between its delay and the end of its
// duration (a negative duration never ends). Timing is read by load from the node's "delay"
// and "duration" keys (each with "min-" and "max-" forms), drawn between their limits.
class ParticleAffector : public stdext::shared_object
{
public:
    ParticleAffector() = default;

    virtual void load(const QZMLNodePtr& node);
    virtual void updateParticle(const ParticlePtr& particle, float elapsedTime);

    void update(float elapsedTime);
    bool hasFinished() const { return m_finished; }
    bool isActive() const { return m_active; }
    float getDelay() const { return m_delay; }
    float getDuration() const { return m_duration; }

protected:
    bool m_finished = false;
    bool m_active = false;
    float m_delay = 0.0f;
    float m_duration = 0.0f;
    float m_elapsedTime = 0.0f;
};
