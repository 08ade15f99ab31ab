#pragma once

// Registers the user interface's classes with the Lua state: UIWidget.
void registerUiLuaFunctions();
