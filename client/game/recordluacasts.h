#pragma once

// The casts back from Lua of the appearance records whose Lua forms the appearance functions
// push: a light ("intensity", "color") and market data ("name", "category", "requiredLevel",
// "restrictVocation", "showAs", "tradeAs"). Only a table converts; a missing or non-numeric
// field reads 0 ("name" the empty text); integers keep the low bits that fit the field.

#include <client/map/light.h>
#include <client/objects/thingtype.h>
#include <framework/lua/luainterface.h>

bool luavalue_cast(int index, Light& light);
bool luavalue_cast(int index, MarketData& market);
