#pragma once

#include <string>

// UTF-8 texts to and from the UTF-16 texts of the Windows calls: the engine's one conversion for
// them. Whatever is not well formed (bytes that are no UTF-8, a surrogate without its partner)
// becomes U+FFFD, as the engine's text conversions for scripts do; the whole text is converted,
// however long.
namespace stdext {

std::wstring utf8_to_wide(const std::string& utf8);
std::string wide_to_utf8(const wchar_t* text, size_t length);
inline std::string wide_to_utf8(const std::wstring& text)
{
    return wide_to_utf8(text.data(), text.size());
}

} // namespace stdext
