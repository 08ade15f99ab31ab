#pragma once

#include <vector>

#include <framework/graphics/particlesystem.h>
#include <framework/lua/luaobject.h>

// One running effect: a particle system for every "System" node of its type. It has finished
// once its last system has finished and been dropped.
class ParticleEffect : public LuaObject
{
public:
    // Throws "effect type not found" for a null type, and whatever a system's load throws.
    void load(const ParticleEffectTypePtr& effectType);
    void update();
    void render();
    bool hasFinished() const { return m_systems.empty(); }

    const std::vector<ParticleSystemPtr>& getSystems() const { return m_systems; }

private:
    std::vector<ParticleSystemPtr> m_systems;
};
