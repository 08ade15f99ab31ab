#pragma once

// Registers the graphics tables with the Lua state: g_graphics (the device's capabilities and
// the choice of painter), g_textures (the picture cache) and g_fonts (the fonts).
void registerGraphicsLuaFunctions();
