/*
 * Composes the text that what() returns for the Lua exception kinds, with the trace level passed
 * to generateLuaErrorMessage deciding whether a traceback is added.
 */
#include <framework/lua/luaexception.h>

#include <framework/lua/luainterface.h>
#include <framework/stdext/format.h>

LuaException::LuaException(const std::string& error, int traceLevel)
{
    // Empties the whole current frame, so code that catches this must not pop values it pushed
    // earlier.
    g_lua.clearStack();
    generateLuaErrorMessage(error, traceLevel);
}

void LuaException::generateLuaErrorMessage(const std::string& error, int traceLevel)
{
    if(traceLevel < 0)
        m_what = stdext::format("LUA ERROR:\n%s", error);
    else
        m_what = stdext::format("LUA ERROR: %s", g_lua.traceback(error, traceLevel));
}

LuaBadNumberOfArgumentsException::LuaBadNumberOfArgumentsException(int expected, int got)
{
    std::string error = "attempt to call a function with wrong number of arguments";
    // With either count left at its default of -1, the general text stands alone.
    if(expected >= 0 && got >= 0)
        error = stdext::format("%s (expected %d, but got %d)", error, expected, got);
    generateLuaErrorMessage(error, 1);
}

LuaBadValueCastException::LuaBadValueCastException(const std::string& luaTypeName, const std::string& cppTypeName)
{
    generateLuaErrorMessage(stdext::format("attempt to cast a '%s' lua value to '%s'", luaTypeName, cppTypeName), 0);
}
