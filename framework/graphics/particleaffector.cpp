/*
 * Reads an affector's timing and steps its life from waiting through active to finished. The load
 * method draws one delay and one duration, and update then compares them with the time gathered so
 * far. The effect on particles is left to overrides of updateParticle.
 */
#include <framework/graphics/particleaffector.h>

#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/math.h>

void ParticleAffector::load(const QZMLNodePtr& node)
{
    float minDelay = 0.0f, maxDelay = 0.0f;
    float minDuration = -1.0f, maxDuration = -1.0f;
    for(const QZMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
        if(tag == "delay") {
            // Keys apply in node order: "min-delay" 1 followed by "delay" 2 leaves both limits at
            // 2.
            minDelay = maxDelay = child->value<float>();
        } else if(tag == "min-delay") {
            minDelay = child->value<float>();
        } else if(tag == "max-delay") {
            maxDelay = child->value<float>();
        } else if(tag == "duration") {
            minDuration = maxDuration = child->value<float>();
        } else if(tag == "min-duration") {
            minDuration = child->value<float>();
        } else if(tag == "max-duration") {
            maxDuration = child->value<float>();
        }
    }
    m_delay = stdext::random_range(minDelay, maxDelay);
    m_duration = stdext::random_range(minDuration, maxDuration);
}

void ParticleAffector::updateParticle(const ParticlePtr&, float) {}

void ParticleAffector::update(float elapsedTime)
{
    // The tests see the time before this step. With a delay of 1 and a duration of 2, the affector
    // finishes on the first call that starts at 3 seconds or later.
    if(m_duration >= 0 && m_elapsedTime >= m_delay + m_duration) {
        m_finished = true;
        return;
    }
    // Becomes active one step after the delay has passed: the time is added after the tests.
    if(!m_active && m_elapsedTime > m_delay)
        m_active = true;
    m_elapsedTime += elapsedTime;
}
