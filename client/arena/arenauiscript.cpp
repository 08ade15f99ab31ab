/*
 * Passes each call on to the field of the same name in the Lua global table ArenaUi, with its
 * argument unchanged.
 */
#include <client/arena/arenauiscript.h>

#include <framework/lua/luainterface.h>

namespace ArenaUiScript {

void setArena(bool on)
{
    g_lua.callGlobalField("ArenaUi", "setArena", on);
}

void restorePresentation()
{
    g_lua.callGlobalField("ArenaUi", "restorePresentation");
}

void showError(const std::string& text)
{
    g_lua.callGlobalField("ArenaUi", "showError", text);
}

} // namespace ArenaUiScript
