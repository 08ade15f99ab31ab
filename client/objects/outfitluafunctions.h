#pragma once

// The outfit's global function getOutfitColor, registered with the client's globals.
void registerOutfitLuaFunctions();
