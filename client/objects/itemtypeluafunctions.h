#pragma once

// The ItemType class.
void registerItemTypeLuaFunctions();
// The item-type functions of g_things.
void registerThingsItemLuaFunctions();
