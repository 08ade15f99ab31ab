#pragma once

// The map's global functions and the g_map singleton, registered with the client's tables.
void registerMapLuaFunctions();
