#pragma once

#include <string>

// UTF-8 and UTF-16 without a size limit, for the texts that cross the display server. What is
// not well formed becomes U+FFFD, as in the engine's other conversions (stdext/win32/widetext.h).
std::string x11Utf16ToUtf8(const std::u16string& text);
std::u16string x11Utf8ToUtf16(const std::string& text);
