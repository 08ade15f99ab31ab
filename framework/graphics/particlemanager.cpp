/*
 * Keeps the imported particle and effect types by name and runs the effects made from them.
 * Importing fills the two maps, createEffect builds an effect from a stored type and adds it to
 * the running list, and poll advances that list. Errors of type stdext::exception while parsing or
 * building are logged and turned into a false or null result.
 */
#include <framework/graphics/particlemanager.h>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/particleeffect.h>
#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particletype.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

ParticleManager g_particles ZX_SINGLETON_ORDER(Particles);
static SingletonMark s_particlesMark ZX_SINGLETON_ORDER(Particles)("g_particles");

bool ParticleManager::importParticle(const std::string& file)
{
    const std::string path = g_resources.guessFilePath(file, "qzps");
    try {
        const QZMLDocumentPtr document = QZMLDocument::parse(path);
        for(const QZMLNodePtr& node : document->children()) {
            // Effects name their particle types by name, looked up only when an effect is made.
            if(node->tag() == "Effect") {
                ParticleEffectTypePtr effectType(new ParticleEffectType);
                effectType->load(node);
                // Storing after a successful load means that a node that fails leaves an earlier
                // type of that name in place.
                m_effectsTypes[effectType->getName()] = effectType;
            } else if(node->tag() == "Particle") {
                ParticleTypePtr particleType(new ParticleType);
                particleType->load(node);
                m_particleTypes[particleType->getName()] = particleType;
            }
        }
        return true;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("could not load particles file %s: %s", path, e.what()));
        return false;
    }
}

ParticleEffectPtr ParticleManager::createEffect(const std::string& effectName)
{
    try {
        const auto type = m_effectsTypes.find(effectName);
        ParticleEffectPtr effect(new ParticleEffect);
        // An unknown name passes null, which makes load throw, so it takes the same logged path as
        // a broken definition.
        effect->load(type != m_effectsTypes.end() ? type->second : nullptr);
        // Reached only after a full load, so a half-built effect does not enter the running list.
        m_effects.push_back(effect);
        return effect;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("failed to create effect '%s': %s", effectName, e.what()));
        return nullptr;
    }
}

void ParticleManager::poll()
{
    for(auto it = m_effects.begin(); it != m_effects.end();) {
        // The test comes before the update, so an effect that runs out during one poll is dropped
        // in the next, as is one made with no systems.
        if((*it)->hasFinished()) {
            it = m_effects.erase(it);
            continue;
        }
        (*it)->update();
        ++it;
    }
}

void ParticleManager::terminate()
{
    m_effects.clear();
    m_effectsTypes.clear();
    m_particleTypes.clear();
}

ParticleTypePtr ParticleManager::getParticleType(const std::string& name) const
{
    const auto type = m_particleTypes.find(name);
    return type != m_particleTypes.end() ? type->second : nullptr;
}
