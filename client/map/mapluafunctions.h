#pragma once

// The map's global functions and the g_map singleton; the client registers each in its own place.
void registerMapGlobalLuaFunctions();
void registerMapSingletonLuaFunctions();
// Both, for callers that need the map alone.
void registerMapLuaFunctions();
