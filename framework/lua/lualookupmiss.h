#pragma once

#include <limits>

#include <framework/lua/luainterface.h>

/// Remembers that a look-up of what scripts set (a handler, a hook) found nothing, until a
/// script may have run: while the Lua generation holds still the answer is the same, so a
/// caller asked thousands of times a frame skips the look-up.
class LuaLookupMiss
{
public:
    // Whether the last miss still holds.
    bool holds() const { return m_missingAt == g_lua.getGeneration(); }
    // A look-up that began at `generation` found nothing. A getter that ran during it may answer
    // otherwise next time, so then the miss is not kept.
    void remember(uint64 generation)
    {
        if(g_lua.getGeneration() == generation)
            m_missingAt = generation;
    }

private:
    uint64 m_missingAt = std::numeric_limits<uint64>::max();
};
