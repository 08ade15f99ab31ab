#pragma once

// The Lua class Missile.
void registerMissileLuaFunctions();
