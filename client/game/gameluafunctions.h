#pragma once

// The g_game table; the client registers the ProtocolGame class later.
void registerGameSingletonLuaFunctions();
// The ProtocolGame class and the g_game table, for callers that need the session alone.
void registerGameLuaFunctions();
