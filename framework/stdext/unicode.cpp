// UTF-8, Latin-1 and UTF-16 conversions of the text utilities (declared in string.h).
#include <framework/stdext/string.h>

#include <framework/text/unicode.h>

namespace stdext {

namespace {

// Room of the system conversions this replaces, terminator included.
constexpr std::size_t s_conversionRoom = 4096;

bool in_range(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// The text before its first NUL, where the system conversions these stand for end it.
std::string_view before_nul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}
std::u16string_view before_nul(std::u16string_view text)
{
    return text.substr(0, text.find(u'\0'));
}

} // namespace

bool is_valid_utf8(const std::string& src)
{
    const std::string_view text = before_nul(src);
    for(std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if(lead < 0x80 && !(lead == 0x09 || lead == 0x0A || lead == 0x0D || in_range(lead, 0x20, 0x7E)))
            return false;
        const zxtext::CodePoint code = zxtext::decodeUtf8(text.substr(i));
        if(!code.wellFormed)
            return false;
        i += code.length;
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

// Ill-formed text becomes U+FFFD; a result that fills the room gives nothing.
std::u16string utf8_to_utf16(const std::string& src)
{
    std::u16string out = *zxtext::utf8ToUtf16(before_nul(src), zxtext::Malformed::Replace);
    return out.size() >= s_conversionRoom ? std::u16string() : out;
}

std::string utf16_to_utf8(const std::u16string& src)
{
    std::string out = *zxtext::utf16ToUtf8(before_nul(src), zxtext::Malformed::Replace);
    return out.size() >= s_conversionRoom ? std::string() : out;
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
