#pragma once

// The classes Creature, Player, Npc and Monster.
void registerCreatureLuaFunctions();
