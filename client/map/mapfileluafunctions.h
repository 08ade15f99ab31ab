#pragma once

// g_map's map-file functions, registered after the rest of the g_map table.
void registerMapFileLuaFunctions();
