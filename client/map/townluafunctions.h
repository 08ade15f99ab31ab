#pragma once

// The Town class and the g_towns table, registered with the client's tables.
void registerTownLuaFunctions();
