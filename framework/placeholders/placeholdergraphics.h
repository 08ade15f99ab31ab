#pragma once

// Stands in for the graphics managers that are not built yet: the texture cache and the
// particle effects. Every call is noted in the placeholder log.
class PlaceholderTextureManager
{
public:
    void poll();
};

class PlaceholderParticleManager
{
public:
    void poll();
    void terminate();
};

extern PlaceholderTextureManager g_textures;
extern PlaceholderParticleManager g_particles;
