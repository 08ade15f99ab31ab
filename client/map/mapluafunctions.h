#pragma once

// The map's global functions, registered with the client's tables.
void registerMapLuaFunctions();
