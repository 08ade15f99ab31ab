#pragma once

// The Lua class LocalPlayer.
void registerLocalPlayerLuaFunctions();
