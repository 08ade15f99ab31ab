/*
 * Builds an effect's particle systems from its type's node, then updates and draws them in node
 * order. A system that finishes during an update stays in the list until the next one.
 */
#include <framework/graphics/particleeffect.h>

#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particlesystem.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/exception.h>

void ParticleEffect::load(const ParticleEffectTypePtr& effectType)
{
    if(!effectType)
        throw stdext::exception("effect type not found");
    // A type made from a script and never loaded has no node, and so no systems.
    if(!effectType->getNode())
        return;
    for(const QZMLNodePtr& child : effectType->getNode()->children()) {
        if(child->tag() != "System")
            continue;
        ParticleSystemPtr system(new ParticleSystem);
        // Loading comes before storing, so a system whose load throws is not kept, though those
        // before it are.
        system->load(child);
        m_systems.push_back(system);
    }
}

void ParticleEffect::update()
{
    for(auto it = m_systems.begin(); it != m_systems.end();) {
        if((*it)->hasFinished()) {
            // Moving on to the iterator that erase returns keeps the loop valid and skips no
            // system.
            it = m_systems.erase(it);
            continue;
        }
        (*it)->update();
        ++it;
    }
}

void ParticleEffect::render()
{
    for(const ParticleSystemPtr& system : m_systems)
        system->render();
}
