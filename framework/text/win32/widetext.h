#pragma once

#include <framework/text/unicode.h>

// The same conversions for the texts of the Windows calls, whose wchar_t is a UTF-16 code unit.
namespace zxtext {

std::optional<std::wstring> utf8ToWide(std::string_view text, Malformed malformed);
std::optional<std::string> wideToUtf8(std::wstring_view text, Malformed malformed);

} // namespace zxtext
