#pragma once

#include <list>

#include <framework/graphics/particle.h>
#include <framework/graphics/particleaffector.h>
#include <framework/graphics/particleemitter.h>
#include <framework/qzml/qzmldeclarations.h>

// The emitters and affectors of one "System" node and the particles its emitters made. It
// advances in fixed steps against the frame clock: a late update catches up with every step
// that has fallen due, and the remainder is carried into the next update. Finished entries are
// removed during the walk that updates the others.
class ParticleSystem : public stdext::shared_object
{
public:
    ParticleSystem();

    // Throws when an emitter or affector fails to load; what was built before stays.
    void load(const QZMLNodePtr& node);
    void addParticle(const ParticlePtr& particle) { m_particles.push_back(particle); }
    void addEmitter(const ParticleEmitterPtr& emitter) { m_emitters.push_back(emitter); }
    void addAffector(const ParticleAffectorPtr& affector) { m_affectors.push_back(affector); }

    void update();
    void render();
    bool hasFinished() const { return m_finished; }

    const std::list<ParticlePtr>& getParticles() const { return m_particles; }
    const std::list<ParticleEmitterPtr>& getEmitters() const { return m_emitters; }
    const std::list<ParticleAffectorPtr>& getAffectors() const { return m_affectors; }

private:
    void step(float elapsedTime);

    bool m_finished = false;
    float m_lastUpdateTime;
    std::list<ParticlePtr> m_particles;
    std::list<ParticleEmitterPtr> m_emitters;
    std::list<ParticleAffectorPtr> m_affectors;
};
