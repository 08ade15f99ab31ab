#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace stdext {

namespace detail {

// printf arguments: texts travel as their zero-terminated characters, driver strings of
// unsigned characters as plain characters; everything else must be a printf scalar.
inline const char* format_arg(const std::string& value)
{
    return value.c_str();
}
inline const char* format_arg(const unsigned char* value)
{
    return reinterpret_cast<const char*>(value);
}

template<typename T>
T format_arg(const T& value)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>,
                  "stdext::format takes texts, numbers, enums and pointers only");
    return value;
}

template<typename... Args>
int format_into(char* buffer, std::size_t size, const char* format, const Args&... args)
{
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    return std::snprintf(buffer, size, format, format_arg(args)...);
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

} // namespace detail

/// printf-style formatting into a text of any length. The format must be a text of the
/// program, never one that came from outside.
template<typename... Args>
std::string format(const std::string& format, const Args&... args)
{
    std::vector<char> buffer(1024);
    int length = detail::format_into(buffer.data(), buffer.size(), format.c_str(), args...);
    while(length >= 0 && static_cast<std::size_t>(length) >= buffer.size()) {
        buffer.resize(buffer.size() * 2);
        length = detail::format_into(buffer.data(), buffer.size(), format.c_str(), args...);
    }
    if(length < 0)
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace stdext
