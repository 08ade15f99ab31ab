#pragma once

// Registers the g_minimap singleton with the Lua interface.
void registerMinimapLuaFunctions();
