#pragma once

// The Lua classes of the client stand-ins, so that their objects reach scripts.
void registerPlaceholderLuaFunctions();
