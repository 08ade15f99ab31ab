#pragma once

#include <list>
#include <map>
#include <string>

#include <framework/graphics/particleeffect.h>
#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particletype.h>

// The particle types and effect types imported from particles files (".qzps"), and the
// running effects, which it advances once per turn of the frame loop.
class ParticleManager
{
public:
    // Imports every "Particle" and "Effect" node of the file, replacing types of the same name.
    // On an error, logs it and returns false; the nodes before the failing one stay imported.
    bool importParticle(const std::string& file);
    // A new running effect of the named type; null, logged, when it cannot be made.
    ParticleEffectPtr createEffect(const std::string& effectName);
    // Drops the effects that have finished and advances the others.
    void poll();
    void terminate();

    const std::map<std::string, ParticleEffectTypePtr>& getEffectsTypes() const { return m_effectsTypes; }
    // Null for a name never imported.
    ParticleTypePtr getParticleType(const std::string& name) const;
    const std::list<ParticleEffectPtr>& getEffects() const { return m_effects; }

private:
    std::list<ParticleEffectPtr> m_effects;
    std::map<std::string, ParticleEffectTypePtr> m_effectsTypes;
    std::map<std::string, ParticleTypePtr> m_particleTypes;
};

extern ParticleManager g_particles;
