#pragma once

// The Lua class ProtocolGame (base Protocol).
void registerProtocolGameLuaFunctions();
