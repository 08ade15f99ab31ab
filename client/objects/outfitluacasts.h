#pragma once

// The Lua form of an outfit: a table with the integer fields "type", "auxType", "head", "body",
// "legs" and "feet", with "addons" while the game carries addons and "mount" while it carries
// mounts. The category has no Lua form.

#include <client/objects/outfit.h>
#include <framework/lua/luainterface.h>

int push_luavalue(const Outfit& outfit);
// Only a table converts; fields the game does not carry keep the outfit's own values, a missing
// field reads 0.
bool luavalue_cast(int index, Outfit& outfit);
