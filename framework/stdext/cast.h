#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <framework/stdext/exception.h>
#include <framework/stdext/string.h>

// Conversions between texts and values. A text converts only when the whole text is one
// value: trailing characters, trailing white space included, make the cast fail.
namespace stdext {

/// Text to value by the type's stream extraction; true only when the read consumed the
/// whole text. `out` may be written even when it fails.
template<typename T>
bool try_string_cast(const std::string& text, T& out)
{
    static_assert(!std::is_same_v<T, char> && !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char>,
                  "character types would read one character, not a number");
    std::istringstream in(text);
    in >> out;
    return in.rdstate() == std::ios_base::eofbit;
}

// int and float take only their own characters and use no stream.
bool try_string_cast(const std::string& text, int& out);
bool try_string_cast(const std::string& text, float& out);
bool try_string_cast(const std::string& text, std::string& out);

/// Text to value; throws cast_exception for (text, T) when the text is not one T.
template<typename T>
T string_cast(const std::string& text)
{
    T value{};
    if(!try_string_cast(text, value))
        throw cast_exception::make<std::string, T>();
    return value;
}

/// Splits at any of the separators and converts every piece; the first piece that fails throws.
template<typename T>
std::vector<T> split_cast(const std::string& text, const std::string& separators = " ")
{
    const std::vector<std::string> parts = split(text, separators);
    std::vector<T> values(parts.size());
    for(std::size_t i = 0; i < parts.size(); ++i)
        values[i] = string_cast<T>(parts[i]);
    return values;
}

/// Value to text by the type's stream output.
template<typename T>
void value_to_text(const T& value, std::string& out)
{
    std::ostringstream stream;
    stream << value;
    out = stream.str();
}
void value_to_text(bool value, std::string& out);

/// The text form of a value (points, sizes, rectangles, colours, numbers).
template<typename T>
std::string to_string(const T& value)
{
    std::string out;
    value_to_text(value, out);
    return out;
}

/// The text of a value; should the conversion fail, prints "CAST ERROR: " and the reason to
/// standard error and returns the fallback.
template<typename T>
std::string logged_cast(const T& value, const std::string& fallback = std::string())
{
    try {
        return to_string(value);
    } catch(const cast_exception& e) {
        std::cerr << "CAST ERROR: " << e.what() << std::endl;
        return fallback;
    }
}

/// A cast that never throws: text to value (the default on failure) or value to text.
template<typename To, typename From>
To unsafe_cast(const From& value, To fallback = To())
{
    if constexpr(std::is_same_v<To, std::string>) {
        (void)fallback;
        return to_string(value);
    } else {
        To out{};
        if(try_string_cast(value, out))
            return out;
        return fallback;
    }
}

} // namespace stdext
