#pragma once

#include <framework/lua/luainterface.h>
#include <framework/lua/lualookupmiss.h>

// Raises a g_game event: calls the handler a script set under that name on the g_game table, if
// any, with the arguments in their Lua forms.
template<typename... T>
void raiseGameEvent(const char* event, const T&... args)
{
    g_lua.callGlobalField("g_game", event, args...);
}

// A g_game event that one frame may raise thousands of times, once per record: a handler found
// missing costs no look-up until a script may have run.
class FrequentGameEvent
{
public:
    explicit FrequentGameEvent(const char* event) : m_event(event) {}

    template<typename... T>
    void raise(const T&... args)
    {
        if(m_missing.holds())
            return;
        const uint64 generation = g_lua.getGeneration();
        if(g_lua.getGlobalField("g_game", m_event) && g_lua.isNil())
            m_missing.remember(generation);
        g_lua.callTop(args...);
    }

private:
    const char* m_event;
    LuaLookupMiss m_missing;
};
