#pragma once

// Registers the g_particles table (importing particles files, the effect types by name) and
// the ParticleEffectType class with the Lua state.
void registerParticleLuaFunctions();
