/*
 * Wraps the zxtext conversions in Replace mode, where they never return nullopt, so both results
 * are dereferenced without a check.
 */
#include <framework/stdext/win32/widetext.h>

#include <framework/text/win32/widetext.h>

namespace stdext {

std::wstring utf8_to_wide(const std::string& utf8)
{
    return *zxtext::utf8ToWide(utf8, zxtext::Malformed::Replace);
}

std::string wide_to_utf8(const wchar_t* text, size_t length)
{
    return *zxtext::wideToUtf8(std::wstring_view(text, length), zxtext::Malformed::Replace);
}

} // namespace stdext
