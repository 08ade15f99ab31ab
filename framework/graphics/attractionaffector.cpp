/*
 * Reads a point, an acceleration and a damping rate from a QZML node, then steers particles by
 * them: each update of an active affector adds a push along the line to the point and then damps
 * the sum.
 */
#include <framework/graphics/attractionaffector.h>

#include <cmath>

#include <framework/graphics/particle.h>
#include <framework/qzml/qzmlnode.h>

void AttractionAffector::load(const QZMLNodePtr& node)
{
    ParticleAffector::load(node);
    m_acceleration = 32.0f;
    m_reduction = 0.0f;
    m_repelish = false;
    for(const QZMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
        if(tag == "position")
            m_position = child->value<Point>();
        else if(tag == "acceleration")
            m_acceleration = child->value<float>();
        else if(tag == "velocity-reduction-percent")
            m_reduction = child->value<float>();
        else if(tag == "repelish")
            m_repelish = child->value<bool>();
    }
}

void AttractionAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    if(!m_active)
        return;
    // From the particle to the point, with y up as velocities have it.
    const PointF& position = particle->getPosition();
    const PointF d(m_position.x - position.x, position.y - m_position.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // On the point itself there is no direction, and the division below needs a length.
    if(length == 0)
        return;
    const float sign = m_repelish ? -1.0f : 1.0f;
    // With d (3, 4), acceleration 32 and 0.5 s, the push is 16 along (0.6, 0.8), so (9.6, 12.8).
    const PointF v = particle->getVelocity() + d / length * (m_acceleration * elapsedTime * sign);
    particle->setVelocity(v - v * (m_reduction / 100.0f * elapsedTime));
}
