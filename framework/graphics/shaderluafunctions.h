#pragma once

// The program classes, with the engine's graphics tables.
void registerShaderLuaFunctions();
// The g_shaders table, which client start registers with the client's tables.
void registerShaderManagerLuaFunctions();
