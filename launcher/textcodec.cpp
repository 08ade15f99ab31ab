/*
 * Converts bytes to and from hexadecimal and Base64, folds ASCII letter case and quotes text for
 * messages. The functions share no state beyond the constant digit tables. Both decoders return
 * nothing at the first malformed character instead of a partial result, while empty input gives an
 * empty string. The case folding also serves as the comparison key for JSON field names and
 * release paths, so changing it changes which of those count as equal.
 */
#include <launcher/textcodec.h>

#include <framework/text/hexdigit.h>
#include <framework/text/unicode.h>

#include <cstdint>
#include <cstdio>

namespace launcher {
namespace {

constexpr char s_hexDigits[] = "0123456789abcdef";
constexpr char s_base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    if(c >= 'A' && c <= 'Z')
        return c - 'A';
    if(c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if(c >= '0' && c <= '9')
        return c - '0' + 52;
    if(c == '+')
        return 62;
    if(c == '/')
        return 63;
    // Also the answer for "=", which base64Decode therefore handles before it calls this.
    return -1;
}

void appendEscape(std::string& out, const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string hexEncode(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    // Unsigned bytes matter: a negative char would shift to a negative index. The byte 0xAF gives
    // "af".
    for(unsigned char c : bytes) {
        text += s_hexDigits[c >> 4];
        text += s_hexDigits[c & 15];
    }
    return text;
}

std::optional<std::string> hexDecode(std::string_view text)
{
    if(text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for(size_t i = 0; i < text.size(); i += 2) {
        int high = zxtext::hexDigitValue(text[i]), low = zxtext::hexDigitValue(text[i + 1]);
        if(high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string base64Encode(std::string_view bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for(size_t i = 0; i < bytes.size(); i += 3) {
        size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if(count > 1)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if(count > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        // count bytes fill count + 1 characters and "=" pads the rest. For the single byte "A"
        // (0x41) the group is 0x410000, both six-bit parts are 16, and the text is "QQ==".
        for(size_t k = 0; k < 4; ++k)
            text += k <= count ? s_base64Alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if(text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for(size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        size_t fill = 0;
        uint32_t group = 0;
        for(size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int value = 0;
            // "=" may only fill the end of the last group, at most twice.
            if(c == '=') {
                if(!last || k < 2)
                    return std::nullopt;
                ++fill;
            } else {
                value = base64Value(c);
                // A value after "=" is refused too, so "QQ=Q" fails although each character is
                // allowed by itself.
                if(value < 0 || fill > 0)
                    return std::nullopt;
            }
            // A fill character shifts in six zero bits, which keeps the real bits in place: "QQ=="
            // gives 0x410000, and the bytes below drop what the fill stands for.
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        bytes += static_cast<char>(group >> 16);
        if(fill < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if(fill < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

// Bytes from 0x80 up stay as they are, so UTF-8 text remains valid and the length does not change.
// Two names that differ only in the case of an accented letter stay different.
std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for(char& c : out)
        if(c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for(char& c : out)
        if(c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for(size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if(c >= 0x80) {
            const zxtext::CodePoint code = zxtext::decodeUtf8(text.substr(i));
            // Only one byte is escaped and skipped, so decoding can pick up again at the next one.
            // A lone 0xFF becomes \xff.
            if(!code.wellFormed) {
                appendEscape(out, "\\x%02x", c);
                ++i;
            } else {
                // Code points 0x80 to 0x9F are control characters that print nothing visible, so
                // they are escaped even though their UTF-8 is valid.
                if(code.value < 0xA0)
                    appendEscape(out, "\\u%04x", static_cast<unsigned>(code.value));
                else
                    out.append(text.substr(i, code.length));
                i += code.length;
            }
            continue;
        }
        switch(c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
            if(c < 0x20 || c == 0x7F)
                appendEscape(out, "\\x%02x", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

} // namespace launcher
