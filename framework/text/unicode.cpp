/*
 * Decodes and encodes UTF-8 and UTF-16 one code point at a time. A decoder reads the code point at
 * the start of a text and reports how many units it took; an append function writes one code point
 * in the other form. The template convert joins a decoder and an encoder in a loop, and both
 * whole-text functions are that loop with a different pair. The decoders give out only Unicode
 * scalar values, which the append functions rely on without checking.
 */
#include <framework/text/unicode.h>

namespace zxtext {
namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// The number of continuation bytes after a lead byte and the range its first one must lie in
// (the ranges that leave out overlong forms, surrogates and values beyond U+10FFFF); false for a
// byte that starts no sequence of several bytes.
bool sequenceAfter(unsigned char lead, std::size_t& following, unsigned char& low, unsigned char& high)
{
    low = 0x80;
    high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values beyond
    // U+10FFFF, so none of them matches a branch.
    if(inRange(lead, 0xC2, 0xDF))
        following = 1;
    else if(inRange(lead, 0xE0, 0xEF)) {
        following = 2;
        if(lead == 0xE0)
            low = 0xA0;
        else if(lead == 0xED)
            high = 0x9F;
    } else if(inRange(lead, 0xF0, 0xF4)) {
        following = 3;
        if(lead == 0xF0)
            low = 0x90;
        else if(lead == 0xF4)
            high = 0x8F;
    } else
        return false;
    return true;
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A whole text decoded code point by code point and encoded again.
template<typename Out, typename In, typename Decode, typename Append>
std::optional<Out> convert(In text, Malformed malformed, Decode decode, Append append)
{
    Out out;
    out.reserve(text.size());
    for(std::size_t pos = 0; pos < text.size();) {
        const CodePoint code = decode(text.substr(pos));
        if(!code.wellFormed && malformed == Malformed::Refuse)
            return std::nullopt;
        append(out, code.value);
        // Both decoders report a length of at least 1, ill-formed input included, so the loop
        // always ends.
        pos += code.length;
    }
    return out;
}

} // namespace

CodePoint decodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if(lead < 0x80)
        return {lead, 1, true};
    std::size_t following = 0;
    unsigned char low = 0, high = 0;
    if(!sequenceAfter(lead, following, low, high))
        return {};
    // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t code = lead & (0x3F >> following);
    for(std::size_t k = 1; k <= following; ++k) {
        if(k >= text.size())
            return {s_replacementCharacter, k, false};
        const auto byte = static_cast<unsigned char>(text[k]);
        // The offending byte is not counted in the length, so it is decoded afresh: E2 82 41
        // becomes one U+FFFD followed by the letter A.
        if(!inRange(byte, k == 1 ? low : 0x80, k == 1 ? high : 0xBF))
            return {s_replacementCharacter, k, false};
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, following + 1, true};
}

CodePoint decodeUtf16(std::u16string_view units)
{
    const char32_t unit = units[0];
    // The size is tested before the second unit is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200
    // = U+1F600.
    if(isHighSurrogate(unit) && units.size() > 1 && isLowSurrogate(units[1]))
        return {0x10000 + ((unit - 0xD800) << 10) + (units[1] - 0xDC00), 2, true};
    if(isHighSurrogate(unit) || isLowSurrogate(unit))
        return {};
    return {unit, 1, true};
}

void appendUtf8(std::string& out, char32_t code)
{
    if(code < 0x80)
        out += static_cast<char>(code);
    else if(code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if(code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t code)
{
    if(code >= 0x10000) {
        // The 20 bits left after subtracting 0x10000 are split in halves: U+1F600 leaves 0xF600,
        // hence D83D and DE00.
        out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else
        out += static_cast<char16_t>(code);
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text, Malformed malformed)
{
    return convert<std::u16string>(text, malformed, decodeUtf8, appendUtf16);
}

std::optional<std::string> utf16ToUtf8(std::u16string_view units, Malformed malformed)
{
    return convert<std::string>(units, malformed, decodeUtf16, appendUtf8);
}

} // namespace zxtext
