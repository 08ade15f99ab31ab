#pragma once

// The class Creature, and its kinds Player, Npc and Monster, which the client registers later.
void registerCreatureClassLuaFunctions();
void registerCreatureKindLuaFunctions();
// All four.
void registerCreatureLuaFunctions();
