#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

std::string hexEncode(std::string_view bytes);
// Accepts either letter case; nothing when the text is not whole bytes of hexadecimal.
std::optional<std::string> hexDecode(std::string_view text);

// Standard Base64 with "=" fill.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// Letter case changed for A-Z only; other bytes stay.
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

// The text in double quotes, with quotes, backslashes and unprintable characters escaped.
std::string quoted(std::string_view text);

} // namespace launcher
