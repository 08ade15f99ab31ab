// Feeds arbitrary bytes to the launcher's text decoders and matchers: hexadecimal, Base64,
// UTF-8 and UTF-16, decimal numbers, versions, dates, digests and release paths. Whatever
// decodes must encode back to what it came from.
#include <launcher/patterns.h>
#include <launcher/releasepath.h>
#include <launcher/textcodec.h>
#include <launcher/trust.h>
#include <launcher/utf16.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if(!condition)
        __builtin_trap();
}

void checkCodecs(std::string_view text)
{
    // Upper-case digits may decode too, so the text is lowered before comparing: "AB" must come
    // back as "ab".
    if(auto bytes = launcher::hexDecode(text))
        check(launcher::hexEncode(*bytes) == launcher::asciiLower(text));
    (void)launcher::base64Decode(text);
    check(launcher::base64Decode(launcher::base64Encode(text)) == std::string(text));
    if(auto units = launcher::utf8ToUtf16(text))
        check(launcher::utf16ToUtf8(*units) == text);
    // Pairs of bytes become little-endian units, 0x41 0x00 giving 'A'; an odd last byte is left
    // out. The unsigned casts stop sign extension from spoiling the other half.
    std::u16string units(text.size() / 2, u'\0');
    for(size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(text[2 * k]) |
                                         static_cast<unsigned char>(text[2 * k + 1]) << 8);
    // The units may hold lone surrogates, so the result need only be valid UTF-8, not equal the
    // units.
    check(launcher::utf8ToUtf16(launcher::utf16ToUtf8(units)).has_value());
    (void)launcher::quoted(text);
}

void checkPatterns(std::string_view text)
{
    // Numbers are compared, not texts, so another spelling of the same number passes.
    if(auto value = launcher::parseDecimal(text))
        check(launcher::parseDecimal(std::to_string(*value)) == value);
    (void)launcher::matchesDigest(text);
    (void)launcher::matchesAnyRepairGeneration(text);
    (void)launcher::matchesVersion(text);
    (void)launcher::isCalendarDate(text);
    const std::string clean = launcher::cleanPath(text);
    check(launcher::cleanPath(clean) == clean);
    (void)launcher::validPath(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkCodecs(text);
    checkPatterns(text);
    // Two versions, split at the first space.
    size_t space = text.find(' ');
    // Without a space the right side is empty; npos + 1 would wrap to 0 and give the whole text.
    std::string_view left = text.substr(0, space), right = space == text.npos ? "" : text.substr(space + 1);
    // Swapping the sides must negate the result exactly, so equal versions must give 0.
    check(launcher::compareVersions(left, right) == -launcher::compareVersions(right, left));
    return 0;
}
