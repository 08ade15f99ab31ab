/*
 * Defines the global particle manager, whose poll and terminate do nothing but note the call in
 * the placeholder log.
 */
#include <framework/placeholders/placeholdergraphics.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/placeholders/placeholderlog.h>

PlaceholderParticleManager g_particles ZX_SINGLETON_ORDER(Particles);
// Takes the same place in the singleton order as g_particles.
static SingletonMark s_particlesMark ZX_SINGLETON_ORDER(Particles)("g_particles");

void PlaceholderParticleManager::poll()
{
    PlaceholderLog::record("particles.poll");
}

void PlaceholderParticleManager::terminate()
{
    PlaceholderLog::record("particles.terminate");
}
