/*
 * Writes and reads little-endian message fields and converts bytes to and from hex text. Wider
 * integers are built from narrower ones down to u8, so the byte order is settled in one place. On
 * the reading side every field passes through need, which throws before a read could run past the
 * end.
 */
#include <tools/net/fakegameserver/bytes.h>

#include <cctype>
#include <cmath>

namespace fgs {

ByteWriter& ByteWriter::u8(uint32_t value)
{
    m_bytes.push_back(static_cast<char>(value & 0xFF));
    return *this;
}

ByteWriter& ByteWriter::u16(uint32_t value)
{
    // The low byte goes first and u8 masks off the rest, so 0x1234 is stored as 34 12 and higher
    // bits of value are dropped.
    return u8(value).u8(value >> 8);
}

ByteWriter& ByteWriter::u32(uint32_t value)
{
    return u16(value).u16(value >> 16);
}

ByteWriter& ByteWriter::u64(uint64_t value)
{
    return u32(static_cast<uint32_t>(value)).u32(static_cast<uint32_t>(value >> 32));
}

ByteWriter& ByteWriter::str(const std::string& text)
{
    // The length field has 16 bits, so text must not exceed 65535 bytes for the length to match
    // what follows.
    u16(static_cast<uint32_t>(text.size()));
    m_bytes += text;
    return *this;
}

ByteWriter& ByteWriter::pos(int x, int y, int z)
{
    return u16(static_cast<uint32_t>(x)).u16(static_cast<uint32_t>(y)).u8(static_cast<uint32_t>(z));
}

ByteWriter& ByteWriter::real(double value, int precision)
{
    // For value 1.5 and precision 2 this gives 150, stored as 150 + 2147483647 = 2147483797. The
    // sum is made in 64 bits because it can exceed the signed 32-bit range.
    const double scaled = std::round(value * std::pow(10.0, precision));
    return u8(static_cast<uint32_t>(precision)).u32(static_cast<uint32_t>(static_cast<int64_t>(scaled) + 0x7FFFFFFF));
}

ByteWriter& ByteWriter::raw(const std::string& bytes)
{
    m_bytes += bytes;
    return *this;
}

ByteWriter& ByteWriter::zeros(size_t count)
{
    m_bytes.append(count, '\0');
    return *this;
}

void ByteReader::need(size_t count) const
{
    // The check comes before m_pos moves, so m_pos never passes the end and left() cannot wrap
    // below zero.
    if(left() < count)
        throw ShortRead();
}

uint32_t ByteReader::u8()
{
    need(1);
    return static_cast<uint8_t>(m_bytes[m_pos++]);
}

uint32_t ByteReader::u16()
{
    // The low half is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated.
    const uint32_t low = u8();
    return low | (u8() << 8);
}

uint32_t ByteReader::u32()
{
    const uint32_t low = u16();
    return low | (u16() << 16);
}

std::string ByteReader::str()
{
    return take(u16());
}

std::string ByteReader::take(size_t count)
{
    need(count);
    std::string out = m_bytes.substr(m_pos, count);
    m_pos += count;
    return out;
}

std::string toHex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for(const char c : bytes) {
        // The cast to unsigned keeps bytes from 0x80 up from being sign-extended where char is
        // signed.
        out.push_back(digits[(static_cast<uint8_t>(c) >> 4) & 0xF]);
        out.push_back(digits[static_cast<uint8_t>(c) & 0xF]);
    }
    return out;
}

std::string fromHex(const std::string& hex)
{
    std::string out;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting. White
    // space is skipped even inside a pair, so "4 1" gives the byte 0x41.
    int high = -1;
    for(const char c : hex) {
        if(std::isspace(static_cast<unsigned char>(c)))
            continue;
        if(!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("not a hex digit: " + std::string(1, c));
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if(high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if(high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

} // namespace fgs
