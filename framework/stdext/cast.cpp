#include <framework/stdext/cast.h>

#include <climits>
#include <cstdlib>

namespace stdext {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with an optional leading minus sign (and, for floats, one inner point).
bool has_number_characters(const std::string& text, bool allowPoint)
{
    bool seenPoint = false;
    for(std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if(c == '-' && i == 0)
            continue;
        if(c == '.' && allowPoint) {
            if(seenPoint || i == 0 || i + 1 == text.size())
                return false;
            seenPoint = true;
            continue;
        }
        if(!is_digit(c))
            return false;
    }
    return true;
}

} // namespace

bool try_string_cast(const std::string& text, int& out)
{
    if(!has_number_characters(text, false))
        return false;
    const bool negative = !text.empty() && text[0] == '-';
    // Accumulate the magnitude, saturating at the signed 32-bit limits.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for(std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if(magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    out = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool try_string_cast(const std::string& text, float& out)
{
    if(!has_number_characters(text, true))
        return false;
    // The characters were checked, so strtod reads exactly a decimal number (or nothing).
    out = static_cast<float>(std::strtod(text.c_str(), nullptr));
    return true;
}

bool try_string_cast(const std::string& text, std::string& out)
{
    out = text;
    return true;
}

void value_to_text(bool value, std::string& out)
{
    out = value ? "true" : "false";
}

} // namespace stdext
