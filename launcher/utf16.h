#pragma once

#include <optional>
#include <string>
#include <string_view>

// The launcher's one conversion between its UTF-8 strings and UTF-16 (shell links, the system's
// calls on Windows). Text it hands on must say exactly what it means, so UTF-8 that is not well
// formed (overlong forms and surrogates included) is refused; text it is given is always taken,
// a surrogate without its partner (a name the system holds that UTF-8 cannot) as U+FFFD.
namespace launcher {

// Nothing when the bytes are not well-formed UTF-8.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view units);

} // namespace launcher
