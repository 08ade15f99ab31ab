#pragma once

// The Lua class StaticText.
void registerStaticTextLuaFunctions();
