#include <framework/stdext/win32/widetext.h>

#include <framework/stdext/string.h>

namespace stdext {

std::wstring utf8_to_wide(const std::string& utf8)
{
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string wide_to_utf8(const wchar_t* text, size_t length)
{
    return utf16_to_utf8(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}

} // namespace stdext
