#pragma once

#include <string>

#include <framework/stdext/exception.h>

/// A failure inside the Lua binding. The message is composed at construction: a negative
/// trace level keeps the error text as it is (it already carries a traceback), a level of 0 or
/// more appends the Lua traceback from that level.
class LuaException : public stdext::exception
{
public:
    /// Clears the current Lua stack frame, then composes the message.
    LuaException(const std::string& error, int traceLevel = -1);
    ~LuaException() noexcept override = default;

    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    /// For the kinds that must leave the Lua stack untouched.
    LuaException() = default;

    void generateLuaErrorMessage(const std::string& error, int traceLevel);

    std::string m_what;
};

/// A wrong number of arguments. Bound functions adjust the argument count instead, so nothing
/// raises this; it is kept for engine code that wants to report one.
class LuaBadNumberOfArgumentsException : public LuaException
{
public:
    LuaBadNumberOfArgumentsException(int expected = -1, int got = -1);
};

/// A Lua value that cannot be converted to the engine type a function expects.
class LuaBadValueCastException : public LuaException
{
public:
    LuaBadValueCastException(const std::string& luaTypeName, const std::string& cppTypeName);
};
