/*
 * Matches whole texts against fixed forms and reads signed decimal numbers, working on string_view
 * so that no text is copied. The digit helpers carry the larger matchers, which account for the
 * text to its end, so a stray trailing character makes them fail. No state is kept between calls.
 */
#include <launcher/patterns.h>

namespace launcher {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Empty text is refused; parseDecimal relies on this to turn down a lone sign.
bool allDigits(std::string_view text)
{
    if(text.empty())
        return false;
    for(char c : text)
        if(!isDigit(c))
            return false;
    return true;
}

// Consumes "[0-9]+" from the front of text.
bool takeNumber(std::string_view& text)
{
    size_t count = 0;
    while(count < text.size() && isDigit(text[count]))
        ++count;
    text.remove_prefix(count);
    return count > 0;
}

// Needs at least two characters already known to be digits; "07" gives 7.
int twoDigits(std::string_view text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

} // namespace

bool matchesDigest(std::string_view text)
{
    if(text.size() != 64)
        return false;
    for(char c : text)
        if(!isDigit(c) && !(c >= 'a' && c <= 'f'))
            return false;
    return true;
}

bool matchesRepairGeneration(std::string_view text, std::string_view digest)
{
    constexpr std::string_view marker = "-repair-";
    // substr stops at the end of the text, so a text shorter than digest compares unequal instead
    // of throwing.
    if(text.substr(0, digest.size()) != digest)
        return false;
    text.remove_prefix(digest.size());
    if(text.substr(0, marker.size()) != marker)
        return false;
    return allDigits(text.substr(marker.size()));
}

bool matchesAnyRepairGeneration(std::string_view text)
{
    return text.size() > 64 && matchesDigest(text.substr(0, 64)) && matchesRepairGeneration(text, text.substr(0, 64));
}

bool matchesPathCharacters(std::string_view text)
{
    if(text.empty())
        return false;
    for(char c : text) {
        bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' ||
                       c == '/' || c == '-';
        if(!allowed)
            return false;
    }
    return true;
}

bool matchesVersion(std::string_view text)
{
    for(int part = 0; part < 3; ++part) {
        if(part > 0) {
            if(text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
        if(!takeNumber(text))
            return false;
    }
    if(text.empty())
        return true;
    // The suffix needs a character after its dash: 1.2.3- fails, 1.2.3-rc.1 passes.
    if(text.front() != '-' || text.size() < 2)
        return false;
    for(char c : text.substr(1))
        if(!isDigit(c) && !(c >= 'a' && c <= 'z') && c != '.' && c != '-')
            return false;
    return true;
}

bool isCalendarDate(std::string_view text)
{
    if(text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // Must come before twoDigits, which does its arithmetic on whatever characters it gets.
    if(!allDigits(text.substr(0, 4)) || !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2)))
        return false;
    int year = twoDigits(text.substr(0, 2)) * 100 + twoDigits(text.substr(2, 2));
    int month = twoDigits(text.substr(5, 2));
    int day = twoDigits(text.substr(8, 2));
    if(month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int s_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not, so 2024-02-29 passes and 1900-02-29 fails.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = s_days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

} // namespace launcher

namespace launcher {

std::optional<int64_t> parseDecimal(std::string_view text)
{
    bool negative = false;
    if(!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if(!allDigits(text))
        return std::nullopt;
    // Accumulate downwards so that the most negative value fits too.
    int64_t value = 0;
    for(char c : text) {
        int digit = c - '0';
        // Division rounds toward zero, so the bound depends on digit: after 922337203685477580 an
        // 8 still fits, as INT64_MIN, while a 9 is refused before the multiplication could
        // overflow.
        if(value < (INT64_MIN + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if(!negative) {
        // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus gives
        // nothing.
        if(value == INT64_MIN)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace launcher
