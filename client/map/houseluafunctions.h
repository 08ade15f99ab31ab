#pragma once

// The House class and the g_houses table, registered with the client's tables.
void registerHouseLuaFunctions();
