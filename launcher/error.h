#pragma once

#include <optional>
#include <string>
#include <utility>

namespace launcher {

// What a system failure meant, for the few callers that branch on it.
// Network covers every failure of an HTTP exchange itself (time-outs and cut bodies included).
// ReadOnly: the installation's folder cannot be written; NoSpace: its disk is full; InUse:
// another program holds a file open; PathTooLong: the client cannot be started from a path
// that long.
enum class Condition {
    None,
    NotFound,
    Exists,
    TooManyLinks,
    Network,
    Cancelled,
    ReadOnly,
    NoSpace,
    InUse,
    PathTooLong,
    Other
};

// A failure as a value: a fixed lower-case text, or a system error's text passed through.
struct Error
{
    std::string text;
    Condition condition = Condition::None;

    bool notFound() const { return condition == Condition::NotFound; }
    bool network() const { return condition == Condition::Network; }
};

// "Error or none".
using Status = std::optional<Error>;

inline Error fail(std::string text)
{
    return Error{std::move(text), Condition::None};
}

// A value or the error that prevented it.
template<typename T>
class Expected
{
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    const Error& error() const { return m_error; }

private:
    std::optional<T> m_value;
    Error m_error;
};

} // namespace launcher
