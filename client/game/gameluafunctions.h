#pragma once

// The g_game table, registered with the client's tables.
void registerGameLuaFunctions();
