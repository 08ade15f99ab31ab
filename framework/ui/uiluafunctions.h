#pragma once

// Registers the user interface with the Lua state: g_ui, UIWidget, the layouts, the text edit
// and the particles widget.
void registerUiLuaFunctions();
void registerUiManagerLuaFunctions();
void registerLayoutLuaFunctions();
void registerTextEditLuaFunctions();
void registerParticlesWidgetLuaFunctions();
