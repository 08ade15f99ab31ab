#pragma once

struct Light;
struct MarketData;

// The ThingType class.
void registerThingTypeLuaFunctions();
// The appearance functions of g_things.
void registerThingsLuaFunctions();

// The Lua forms of an appearance's light and market data: tables of their fields.
int push_luavalue(const Light& light);
int push_luavalue(const MarketData& market);
