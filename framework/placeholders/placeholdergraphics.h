#pragma once

// Stands in for the particle effects, which are not built yet. Every call is noted in the
// placeholder log.
class PlaceholderParticleManager
{
public:
    void poll();
    void terminate();
};

extern PlaceholderParticleManager g_particles;
