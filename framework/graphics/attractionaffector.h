#pragma once

#include <framework/graphics/particleaffector.h>
#include <framework/stdext/point.h>

// Pulls every particle towards a point of the effect ("position", y down), or pushes it away
// with "repelish: true", by "acceleration" pixels per second squared, and takes
// "velocity-reduction-percent" of the velocity away per second.
class AttractionAffector : public ParticleAffector
{
public:
    void load(const QZMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;

    const Point& getPosition() const { return m_position; }
    float getAcceleration() const { return m_acceleration; }
    float getReduction() const { return m_reduction; }
    bool isRepelish() const { return m_repelish; }

private:
    Point m_position;
    float m_acceleration = 0.0f;
    float m_reduction = 0.0f;
    bool m_repelish = false;
};
