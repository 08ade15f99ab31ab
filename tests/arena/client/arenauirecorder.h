#pragma once

#include <string>

#include <tests/support/luarunner.h>

// A recording ArenaUi table: each call the arena makes into the scripts is kept as one line.
namespace arenaui {

inline void installRecorder()
{
    test::runLua(R"(
        calls = {}
        ArenaUi = {
            setArena = function(on) table.insert(calls, 'setArena ' .. tostring(on)) end,
            restorePresentation = function() table.insert(calls, 'restorePresentation') end,
            showError = function(text) table.insert(calls, 'showError ' .. text) end,
        }
    )");
}

// The calls recorded so far, '|'-joined.
inline std::string calls()
{
    return test::evalLua("table.concat(calls, '|')");
}

// The calls recorded so far, and forgets them.
inline std::string takeCalls()
{
    const std::string shown = calls();
    test::runLua("calls = {}");
    return shown;
}

} // namespace arenaui
