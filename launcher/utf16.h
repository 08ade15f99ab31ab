#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-16 text of shell links beside the launcher's UTF-8 strings.
namespace launcher {

// Nothing when the bytes are not valid UTF-8 (overlong forms and surrogates included).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

} // namespace launcher
