#pragma once

#include <exception>
#include <string>
#include <utility>

#include <framework/stdext/demangle.h>

namespace stdext {

/// The engine's one failure type; the Lua bridge turns it into a Lua error.
class exception : public std::exception
{
public:
    exception() = default;
    explicit exception(std::string message) : m_message(std::move(message)) {}
    ~exception() noexcept override = default;

    const char* what() const noexcept override { return m_message.c_str(); }

protected:
    std::string m_message;
};

[[noreturn]] inline void throw_exception(const std::string& message)
{
    throw exception(message);
}

/// A failed conversion between two types. Built empty; setCast names the pair of types.
class cast_exception : public exception
{
public:
    cast_exception() = default;

    template<typename From, typename To>
    void setCast()
    {
        m_castMessage = "failed to cast value of type '" + class_name<From>() + "' to type '" + class_name<To>() + "'";
    }

    /// For casts whose source type is only known at run time (type-erased values).
    void setCast(const std::string& fromName, const std::string& toName)
    {
        m_castMessage = "failed to cast value of type '" + fromName + "' to type '" + toName + "'";
    }

    template<typename From, typename To>
    static cast_exception make()
    {
        cast_exception e;
        e.setCast<From, To>();
        return e;
    }

    const char* what() const noexcept override { return m_castMessage.c_str(); }

private:
    std::string m_castMessage;
};

} // namespace stdext
