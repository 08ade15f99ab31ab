#pragma once

// The Lua form of the unjustified-kill counters: a table with the seven integer fields
// "killsDay", "killsDayRemaining", "killsWeek", "killsWeekRemaining", "killsMonth",
// "killsMonthRemaining" and "skullTime".

#include <client/game/unjustifiedpoints.h>
#include <framework/lua/luainterface.h>

int push_luavalue(const UnjustifiedPoints& points);
// Only a table converts; a missing field reads 0.
bool luavalue_cast(int index, UnjustifiedPoints& points);
