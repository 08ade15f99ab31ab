/*
 * Converts UTF-8 to UTF-16 in two passes, measuring and then filling; empty, unconvertible or
 * over-long input yields an empty string.
 */
#include <framework/platform/win32/win32text.h>

#include <climits>

#include <windows.h>

std::wstring win32Widen(const std::string& utf8)
{
    // MultiByteToWideChar takes an int length and fails on zero.
    if(utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int bytes = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, nullptr, 0);
    if(units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(), units);
    return wide;
}
