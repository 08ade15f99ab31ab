#pragma once

// The Lua class Item.
void registerItemLuaFunctions();
