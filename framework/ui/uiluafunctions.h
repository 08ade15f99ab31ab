#pragma once

// Registers the user interface with the Lua state: g_ui, UIWidget and the layouts.
void registerUiLuaFunctions();
void registerUiManagerLuaFunctions();
void registerLayoutLuaFunctions();
