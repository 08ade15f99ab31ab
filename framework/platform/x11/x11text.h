#pragma once

#include <string>

// UTF-8 and UTF-16 without a size limit, for the texts that cross the display server.
// Malformed input becomes U+FFFD.
std::string x11Utf16ToUtf8(const std::u16string& text);
std::u16string x11Utf8ToUtf16(const std::string& text);
