#include <framework/platform/x11/x11text.h>

#include <framework/text/unicode.h>

// The engine's policy for texts of the system: what is not well formed becomes U+FFFD.
std::string x11Utf16ToUtf8(const std::u16string& text)
{
    return *zxtext::utf16ToUtf8(text, zxtext::Malformed::Replace);
}

std::u16string x11Utf8ToUtf16(const std::string& text)
{
    return *zxtext::utf8ToUtf16(text, zxtext::Malformed::Replace);
}
