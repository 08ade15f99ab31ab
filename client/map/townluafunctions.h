#pragma once

// The g_towns table and the Town class; the client registers each in its own place.
void registerTownsLuaFunctions();
void registerTownClassLuaFunctions();
// Both, for callers that need the towns alone.
void registerTownLuaFunctions();
