/*
 * Adds a constant acceleration to a particle's velocity, split into x and y by the angle.
 */
#include <framework/graphics/gravityaffector.h>

#include <cmath>

#include <framework/graphics/particle.h>
#include <framework/qzml/qzmlnode.h>

void GravityAffector::load(const QZMLNodePtr& node)
{
    ParticleAffector::load(node);
    // 270 degrees in radians, the unit cos and sin take; it stays when the node has no angle tag.
    m_angle = 4.712389f;
    m_gravity = 9.8f;
    for(const QZMLNodePtr& child : node->children()) {
        if(child->tag() == "angle")
            m_angle = static_cast<float>(child->value<float>() * particles::kRadiansPerDegree);
        else if(child->tag() == "gravity")
            m_gravity = child->value<float>();
    }
}

void GravityAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    if(!m_active)
        return;
    // At gravity 9.8, a step of 0.5 seconds adds 4.9 along the angle.
    const PointF push(std::cos(m_angle) * m_gravity * elapsedTime, std::sin(m_angle) * m_gravity * elapsedTime);
    particle->setVelocity(particle->getVelocity() + push);
}
