/*
 * Converts between UTF-8 and UTF-16 through zxtext, refusing malformed UTF-8 but replacing
 * malformed UTF-16, so only one direction reports failure.
 */
#include <launcher/utf16.h>

#include <framework/text/unicode.h>

namespace launcher {

std::optional<std::u16string> utf8ToUtf16(std::string_view text)
{
    return zxtext::utf8ToUtf16(text, zxtext::Malformed::Refuse);
}

std::string utf16ToUtf8(std::u16string_view units)
{
    return *zxtext::utf16ToUtf8(units, zxtext::Malformed::Replace);
}

} // namespace launcher
