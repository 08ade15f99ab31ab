/*
 * Converts between UTF-8 and wide strings through the UTF-16 functions, carrying each code unit
 * over unchanged.
 */
#include <framework/text/win32/widetext.h>

namespace zxtext {

// With differing sizes, the pointer cast in wideToUtf8 would misread the text.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::optional<std::wstring> utf8ToWide(std::string_view text, Malformed malformed)
{
    std::optional<std::u16string> units = utf8ToUtf16(text, malformed);
    if(!units)
        return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

std::optional<std::string> wideToUtf8(std::wstring_view text, Malformed malformed)
{
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), malformed);
}

} // namespace zxtext
