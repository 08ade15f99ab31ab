#pragma once

#include <framework/lua/luainterface.h>

// Raises a g_game event: calls the handler a script set under that name on the g_game table, if
// any, with the arguments in their Lua forms.
template<typename... T>
void raiseGameEvent(const char* event, const T&... args)
{
    g_lua.callGlobalField("g_game", event, args...);
}
