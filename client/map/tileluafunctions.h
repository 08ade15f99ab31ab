#pragma once

// The Lua class Tile, registered with the client's tables.
void registerTileLuaFunctions();
