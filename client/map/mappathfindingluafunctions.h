#pragma once

// Adds the path finder's findPath to the g_map singleton; runs after the map's own table.
void registerMapPathFindingLuaFunctions();
