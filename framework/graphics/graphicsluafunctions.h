#pragma once

// Registers the g_graphics table with the Lua state: the device's capabilities and the choice
// of painter.
void registerGraphicsLuaFunctions();
