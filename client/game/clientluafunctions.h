#pragma once

// The Lua tables of the client's map and object libraries, in the order the client registers
// them. g_game is left out so that the catalogue test can run this list without it.
void registerClientLibraryLuaFunctions();
