// UTF-8, Latin-1 and UTF-16 conversions of the text utilities (declared in string.h).
#include <framework/stdext/string.h>

namespace stdext {

namespace {

// Room of the system conversions this replaces, terminator included.
constexpr std::size_t s_conversionRoom = 4096;
constexpr char32_t s_replacement = 0xFFFD;

bool in_range(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// The length of the rest of a UTF-8 sequence and the allowed range of its second byte;
// false for a byte that cannot start a sequence of several bytes.
bool utf8_sequence(unsigned char lead, int& following, unsigned char& low, unsigned char& high)
{
    low = 0x80;
    high = 0xBF;
    if(in_range(lead, 0xC2, 0xDF))
        following = 1;
    else if(in_range(lead, 0xE0, 0xEF)) {
        following = 2;
        if(lead == 0xE0)
            low = 0xA0;
        else if(lead == 0xED)
            high = 0x9F;
    } else if(in_range(lead, 0xF0, 0xF4)) {
        following = 3;
        if(lead == 0xF0)
            low = 0x90;
        else if(lead == 0xF4)
            high = 0x8F;
    } else
        return false;
    return true;
}

// Decodes one code point at pos and moves past it. An ill-formed sequence gives U+FFFD and
// moves past its longest valid beginning (at least one byte).
char32_t decode_utf8(const std::string& src, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(src[pos++]);
    if(lead < 0x80)
        return lead;
    int following = 0;
    unsigned char low = 0, high = 0;
    if(!utf8_sequence(lead, following, low, high))
        return s_replacement;
    char32_t code = lead & (0x3F >> following);
    for(int k = 0; k < following; ++k) {
        if(pos >= src.size())
            return s_replacement;
        const auto byte = static_cast<unsigned char>(src[pos]);
        if(!in_range(byte, k == 0 ? low : 0x80, k == 0 ? high : 0xBF))
            return s_replacement;
        code = (code << 6) | (byte & 0x3F);
        ++pos;
    }
    return code;
}

void encode_utf8(char32_t code, std::string& out)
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

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool is_valid_utf8(const std::string& src)
{
    std::size_t i = 0;
    while(i < src.size() && src[i] != '\0') {
        const auto lead = static_cast<unsigned char>(src[i++]);
        if(lead < 0x80) {
            if(lead == 0x09 || lead == 0x0A || lead == 0x0D || in_range(lead, 0x20, 0x7E))
                continue;
            return false;
        }
        int following = 0;
        unsigned char low = 0, high = 0;
        if(!utf8_sequence(lead, following, low, high))
            return false;
        for(int k = 0; k < following; ++k, ++i) {
            if(i >= src.size() ||
               !in_range(static_cast<unsigned char>(src[i]), k == 0 ? low : 0x80, k == 0 ? high : 0xBF))
                return false;
        }
    }
    return true;
}

std::string utf8_to_latin1(const std::string& src)
{
    std::string out;
    std::size_t i = 0;
    while(i < src.size()) {
        const auto c = static_cast<unsigned char>(src[i]);
        if(c == 0x09 || c == 0x0A || c == 0x0D || in_range(c, 0x20, 0x7F)) {
            out += static_cast<char>(c);
            ++i;
        } else if(c == 0xC2 || c == 0xC3) {
            // A lead byte at the very end has no second byte: nothing to append.
            if(i + 1 < src.size()) {
                const auto next = static_cast<unsigned char>(src[i + 1]);
                if(c == 0xC3)
                    out += static_cast<char>(static_cast<unsigned char>(next + 0x40));
                else if(in_range(next, 0xA2, 0xBA))
                    out += static_cast<char>(next);
            }
            i += 2;
        } else if(in_range(c, 0xC4, 0xDF))
            i += 2;
        else if(in_range(c, 0xE0, 0xED))
            i += 3;
        else if(in_range(c, 0xF0, 0xF4))
            i += 4;
        else
            ++i;
    }
    return out;
}

std::string latin1_to_utf8(const std::string& src)
{
    std::string out;
    for(const char ch : src) {
        const auto c = static_cast<unsigned char>(ch);
        if(c == 0x09 || c == 0x0A || c == 0x0D || in_range(c, 0x20, 0x7F))
            out += ch;
        else {
            out += static_cast<char>(c >= 0xC0 ? 0xC3 : 0xC2);
            out += static_cast<char>(0x80 + (c & 0x3F));
        }
    }
    return out;
}

std::u16string utf8_to_utf16(const std::string& src)
{
    const std::string text = src.substr(0, src.find('\0'));
    std::u16string out;
    std::size_t pos = 0;
    while(pos < text.size()) {
        const char32_t code = decode_utf8(text, pos);
        if(code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else
            out += static_cast<char16_t>(code);
        if(out.size() >= s_conversionRoom)
            return std::u16string();
    }
    return out;
}

std::string utf16_to_utf8(const std::u16string& src)
{
    const std::u16string text = src.substr(0, src.find(u'\0'));
    std::string out;
    for(std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if(is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if(is_high_surrogate(text[i]) || is_low_surrogate(text[i]))
            code = s_replacement;
        encode_utf8(code, out);
        if(out.size() >= s_conversionRoom)
            return std::string();
    }
    return out;
}

std::u16string latin1_to_utf16(const std::string& src)
{
    return utf8_to_utf16(latin1_to_utf8(src));
}

std::string utf16_to_latin1(const std::u16string& src)
{
    return utf8_to_latin1(utf16_to_utf8(src));
}

} // namespace stdext
