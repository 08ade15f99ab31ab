/*
 * Converts IPv4 addresses between number and dotted text, both ways placing part n at bits 8n to
 * 8n + 7, so a parsed address prints back as the same text.
 */
#include <framework/stdext/net.h>

namespace stdext {

std::string ip_to_string(uint32 address)
{
    std::string text;
    for(int part = 0; part < 4; ++part) {
        if(part > 0)
            text += '.';
        text += std::to_string((address >> (8 * part)) & 0xFF);
    }
    return text;
}

std::optional<uint32> parse_ipv4(const std::string& text)
{
    uint32 address = 0;
    size_t pos = 0;
    for(int part = 0; part < 4; ++part) {
        if(part > 0 && (pos >= text.size() || text[pos++] != '.'))
            return std::nullopt;
        const size_t start = pos;
        uint32 value = 0;
        // Stopping after three digits keeps value at 999 or less; a fourth digit then fails as a
        // missing dot or as trailing text.
        while(pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + static_cast<uint32>(text[pos++] - '0');
        const size_t digits = pos - start;
        if(digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return std::nullopt;
        address |= value << (8 * part);
    }
    if(pos != text.size())
        return std::nullopt;
    return address;
}

} // namespace stdext
