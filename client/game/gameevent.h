#pragma once

#include <limits>

#include <framework/lua/luainterface.h>

// Raises a g_game event: calls the handler a script set under that name on the g_game table, if
// any, with the arguments in their Lua forms.
template<typename... T>
void raiseGameEvent(const char* event, const T&... args)
{
    g_lua.callGlobalField("g_game", event, args...);
}

// A g_game event that one frame may raise thousands of times, once per record. Only scripts set
// handlers: one found missing stays missing until a script may have run (the Lua generation
// moves), and until then raising the event costs no look-up.
class FrequentGameEvent
{
public:
    explicit FrequentGameEvent(const char* event) : m_event(event) {}

    template<typename... T>
    void raise(const T&... args)
    {
        const uint64 generation = g_lua.getGeneration();
        if(m_missingAt == generation)
            return;
        // A getter that ran for the look-up may answer otherwise next time.
        if(g_lua.getGlobalField("g_game", m_event) && g_lua.isNil() && g_lua.getGeneration() == generation)
            m_missingAt = generation;
        g_lua.callTop(args...);
    }

private:
    const char* m_event;
    uint64 m_missingAt = std::numeric_limits<uint64>::max();
};
