#pragma once

/// Registers g_sounds and the sound classes with the Lua state (SoundSource,
/// CombinedSoundSource, StreamSoundSource, SoundChannel), in that order.
void registerSoundLuaFunctions();
