/*
 * Steps a particle system through time and draws it. load fills the emitter and affector lists
 * from a node's children, update turns the time since m_lastUpdateTime into whole steps, and step
 * advances the three lists in a fixed order. Emitters go first, so a particle made in a step is
 * already affected and moved by that same step.
 */
#include <framework/graphics/particlesystem.h>

#include <cmath>

#include <framework/core/clock.h>
#include <framework/graphics/attractionaffector.h>
#include <framework/graphics/gravityaffector.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/particle.h>
#include <framework/graphics/particleemitter.h>
#include <framework/qzml/qzmlnode.h>

ParticleSystem::ParticleSystem() : m_lastUpdateTime(g_clock.seconds()) {}

void ParticleSystem::load(const QZMLNodePtr& node)
{
    for(const QZMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
        // Children with a tag not handled here are skipped without an error.
        if(tag == "Emitter") {
            ParticleEmitterPtr emitter(new ParticleEmitter);
            emitter->load(child);
            addEmitter(emitter);
            continue;
        }
        ParticleAffectorPtr affector;
        if(tag == "GravityAffector")
            affector = new GravityAffector;
        else if(tag == "AttractionAffector")
            affector = new AttractionAffector;
        if(affector) {
            affector->load(child);
            addAffector(affector);
        }
    }
}

void ParticleSystem::update()
{
    const float now = g_clock.seconds();
    const float elapsed = now - m_lastUpdateTime;
    // The time mark stays put here, so short frames add up until a whole step is due.
    if(elapsed < particles::kStepSeconds)
        return;
    // Affectors alone do not keep a system alive.
    if(m_particles.empty() && m_emitters.empty()) {
        m_finished = true;
        return;
    }
    // After 3.5 steps' worth of time the mark lands half a step before now and three steps run,
    // leaving the half for later.
    m_lastUpdateTime = now - std::fmod(elapsed, particles::kStepSeconds);

    // Held for the steps, in case one of them drops the last other reference.
    const ParticleSystemPtr self = useCount() > 0 ? static_self_cast<ParticleSystem>() : nullptr;
    const long steps = static_cast<long>(std::floor(elapsed / particles::kStepSeconds));
    for(long i = 0; i < steps; ++i)
        step(particles::kStepSeconds);
}

void ParticleSystem::step(float elapsedTime)
{
    for(auto it = m_emitters.begin(); it != m_emitters.end();) {
        if((*it)->hasFinished()) {
            // erase returns the entry after the removed one, so this path must not advance the
            // iterator again.
            it = m_emitters.erase(it);
            continue;
        }
        (*it)->update(elapsedTime, *this);
        ++it;
    }
    for(auto it = m_affectors.begin(); it != m_affectors.end();) {
        if((*it)->hasFinished()) {
            it = m_affectors.erase(it);
            continue;
        }
        (*it)->update(elapsedTime);
        ++it;
    }
    // Includes the particles that the emitters made in this step.
    for(auto it = m_particles.begin(); it != m_particles.end();) {
        const ParticlePtr& particle = *it;
        if(particle->hasFinished()) {
            it = m_particles.erase(it);
            continue;
        }
        // Only affectors that survived the walk above reach the particles.
        for(const ParticleAffectorPtr& affector : m_affectors)
            affector->updateParticle(particle, elapsedTime);
        particle->update(elapsedTime);
        ++it;
    }
}

void ParticleSystem::render()
{
    for(const ParticlePtr& particle : m_particles)
        particle->render();
    // Leaves the painter in normal composition for whatever is drawn next, even with no particles.
    g_painter->setCompositionMode(Painter::CompositionNormal);
}
