#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fgs {

// Writes little-endian fields: the record builders and the server's own framing use it.
class ByteWriter
{
public:
    ByteWriter& u8(uint32_t value);
    ByteWriter& u16(uint32_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& u64(uint64_t value);
    // uint16 length, then the bytes.
    ByteWriter& str(const std::string& text);
    // uint16 x, uint16 y, uint8 z.
    ByteWriter& pos(int x, int y, int z);
    // uint8 precision, uint32 value + 0x7FFFFFFF scaled by 10^precision.
    ByteWriter& real(double value, int precision);
    ByteWriter& raw(const std::string& bytes);
    ByteWriter& zeros(size_t count);

    const std::string& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// Thrown by ByteReader when a field runs past the end.
class ShortRead : public std::runtime_error
{
public:
    ShortRead() : std::runtime_error("message cut short") {}
};

// Reads little-endian fields of one client message.
class ByteReader
{
public:
    explicit ByteReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    uint32_t u8();
    uint32_t u16();
    uint32_t u32();
    std::string str();
    std::string take(size_t count);
    size_t left() const { return m_bytes.size() - m_pos; }
    size_t position() const { return m_pos; }

private:
    void need(size_t count) const;
    std::string m_bytes;
    size_t m_pos = 0;
};

std::string toHex(const std::string& bytes);
// Pairs of hex digits, white space between them allowed; throws std::invalid_argument.
std::string fromHex(const std::string& hex);

} // namespace fgs
