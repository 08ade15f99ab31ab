#pragma once

#include <framework/graphics/particleaffector.h>

// Pushes every particle in one direction: "angle" in degrees (270, down the screen, unless
// given) and "gravity" in pixels per second squared (9.8 unless given).
class GravityAffector : public ParticleAffector
{
public:
    void load(const QZMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;

    float getAngle() const { return m_angle; }
    float getGravity() const { return m_gravity; }

private:
    float m_angle = 0.0f;
    float m_gravity = 0.0f;
};
