#pragma once

// The g_houses table and the House class; the client registers each in its own place.
void registerHousesLuaFunctions();
void registerHouseClassLuaFunctions();
// Both, for callers that need the houses alone.
void registerHouseLuaFunctions();
