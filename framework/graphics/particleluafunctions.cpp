/*
 * Exposes particle importing and the effect types to Lua scripts. The g_particles functions are
 * bound to the one global manager, while ParticleEffectType becomes a class whose objects scripts
 * can create and query.
 */
#include <framework/graphics/particleluafunctions.h>

#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particlemanager.h>
#include <framework/lua/luainterface.h>

void registerParticleLuaFunctions()
{
    g_lua.registerSingletonClass("g_particles");
    g_lua.bindSingletonFunction("g_particles", "importParticle", &ParticleManager::importParticle, &g_particles);
    g_lua.bindSingletonFunction("g_particles", "getEffectsTypes", &ParticleManager::getEffectsTypes, &g_particles);

    g_lua.registerClass<ParticleEffectType>();
    // A type created this way has no node until it is loaded, so an effect made from it has no
    // systems.
    g_lua.bindClassStaticFunction<ParticleEffectType>("create",
                                                      [] { return ParticleEffectTypePtr(new ParticleEffectType); });
    g_lua.bindClassMemberFunction<ParticleEffectType>("getName", &ParticleEffectType::getName);
    g_lua.bindClassMemberFunction<ParticleEffectType>("getDescription", &ParticleEffectType::getDescription);
}
