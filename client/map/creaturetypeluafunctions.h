#pragma once

// The g_creatures table and the CreatureType class; the client registers each in its own place.
void registerCreaturesLuaFunctions();
void registerCreatureTypeClassLuaFunctions();
// Both, for callers that need the creature types alone.
void registerCreatureTypeLuaFunctions();
