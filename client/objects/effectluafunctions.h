#pragma once

// The Lua class Effect.
void registerEffectLuaFunctions();
