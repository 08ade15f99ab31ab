#pragma once

// The Lua form of a position, used by every map binding: a table with the integer fields "x",
// "y" and "z"; the invalid position is nil.

#include <client/map/position.h>
#include <framework/lua/luainterface.h>

int push_luavalue(const Position& position);
// Only a table converts (a missing field reads 0); any other value fails and leaves the
// position as it was.
bool luavalue_cast(int index, Position& position);
