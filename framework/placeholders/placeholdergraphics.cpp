#include <framework/placeholders/placeholdergraphics.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/placeholders/placeholderlog.h>

PlaceholderTextureManager g_textures ZX_SINGLETON_ORDER(Textures);
static SingletonMark s_texturesMark ZX_SINGLETON_ORDER(Textures)("g_textures");

PlaceholderParticleManager g_particles ZX_SINGLETON_ORDER(Particles);
static SingletonMark s_particlesMark ZX_SINGLETON_ORDER(Particles)("g_particles");

// Frame buffers and fonts have no placeholder of their own; their places in the order are kept.
static SingletonMark s_frameBuffersMark ZX_SINGLETON_ORDER(FrameBuffers)("g_framebuffers");
static SingletonMark s_fontsMark ZX_SINGLETON_ORDER(Fonts)("g_fonts");

void PlaceholderTextureManager::poll()
{
    PlaceholderLog::record("textures.poll");
}

void PlaceholderParticleManager::poll()
{
    PlaceholderLog::record("particles.poll");
}

void PlaceholderParticleManager::terminate()
{
    PlaceholderLog::record("particles.terminate");
}
