/*
 * Decodes the primitive values of a frame body from little-endian bytes. The integer reads go
 * through readLittleEndian(), and the bool, double and string reads build on them and add value
 * rules. The reads share one cursor, so fields must be taken in wire order, and a failed check
 * throws.
 */
#include <client/arena/arenareader.h>

#include <cmath>
#include <cstring>

namespace ArenaNet {

void expectType(uint8_t actual, uint8_t expected)
{
    require(actual == expected);
}

void expectEnd(const Bytes& body, size_t position)
{
    require(position == body.size());
}

uint64_t Reader::readLittleEndian(size_t bytes)
{
    require(remaining() >= bytes);
    uint64_t value = 0;
    // The first byte is the lowest: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234.
    for(size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(m_body[m_pos + i]) << (8 * i);
    m_pos += bytes;
    return value;
}

uint8_t Reader::readU8()
{
    return static_cast<uint8_t>(readLittleEndian(1));
}
uint16_t Reader::readU16()
{
    return static_cast<uint16_t>(readLittleEndian(2));
}
uint32_t Reader::readU32()
{
    return static_cast<uint32_t>(readLittleEndian(4));
}
uint64_t Reader::readU64()
{
    return readLittleEndian(8);
}

double Reader::readFloat64()
{
    const uint64_t bits = readU64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    require(std::isfinite(value) && std::fabs(value) <= kMaxCoordinate);
    return value;
}

bool Reader::readBool()
{
    const uint8_t value = readU8();
    require(value <= 1);
    return value == 1;
}

std::string Reader::readString(size_t maxBytes, bool allowEmpty)
{
    const uint16_t count = readU16();
    require(count <= maxBytes && (allowEmpty || count > 0) && remaining() >= count);
    std::string text(reinterpret_cast<const char*>(m_body.data() + m_pos), count);
    // Unsigned matters here: as signed char, bytes from 0x80 up would be negative and fail the
    // test.
    for(unsigned char c : text)
        require(c >= 0x20 && c != 0x7F);
    m_pos += count;
    return text;
}

} // namespace ArenaNet
