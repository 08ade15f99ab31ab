#pragma once

#include <string>

#include <gtest/gtest.h>

#include <framework/lua/luainterface.h>

namespace test {

/// Runs a chunk of Lua in the global environment; a Lua error fails the test.
inline void runLua(const std::string& code)
{
    try {
        g_lua.loadBuffer(code, "=test");
        g_lua.safeCall(0, 0);
    } catch(const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

/// The value of a Lua expression as text (tostring); a Lua error fails the test.
inline std::string evalLua(const std::string& expression)
{
    std::string result;
    try {
        g_lua.loadBuffer("return tostring(" + expression + ")", "=test");
        g_lua.safeCall(0, 1);
        result = g_lua.popString();
    } catch(const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    return result;
}

} // namespace test
