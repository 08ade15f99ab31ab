/*
 * Builds a ZIP archive in memory and can write it to disk. Entries are kept in the order they were
 * added; one pass over them fills two buffers, the local headers with their contents and the
 * central directory, which is then appended with its end record. No ZIP64 records are written, so
 * sizes and offsets must fit 32 bits, and name lengths and the entry count 16.
 */
#include <tests/support/zipwriter.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace test {

namespace {

// ZIP fields are little-endian: 0x031E is written as 1E 03, whatever the byte order of the host.
void put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Fixed time stamp: 1980-01-01 00:00:00 in DOS form.
constexpr std::uint32_t kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0, which gives 33 here.
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

} // namespace

unsigned int zipCrc32(const std::string& data)
{
    // Built once, on the first call; each slot holds the CRC step for one byte value, so the loop
    // below handles a byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for(std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for(int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for(unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ZipWriter::add(const std::string& name, const std::string& content)
{
    m_entries.emplace_back(name, content);
}

std::string ZipWriter::bytes() const
{
    std::string out;
    std::string central;
    for(const auto& [name, content] : m_entries) {
        // Taken before this entry's header is written, because the central record must point at
        // that header. An entry "a" holding "xyz" takes 30 + 1 + 3 bytes, so the next offset is
        // 34.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = zipCrc32(content);
        const auto size = static_cast<std::uint32_t>(content.size());
        const auto nameLength = static_cast<std::uint32_t>(name.size());

        put32(out, 0x04034b50); // local file header
        put16(out, 10);         // version needed: 1.0
        put16(out, 0);          // flags
        put16(out, 0);          // method: stored
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, nameLength);
        put16(out, 0); // extra field length
        out += name;
        out += content;

        put32(central, 0x02014b50); // central directory header
        put16(central, 0x031E);     // made by: Unix, 3.0
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLength);
        put16(central, 0);              // extra field length
        put16(central, 0);              // comment length
        put16(central, 0);              // disk number
        put16(central, 0);              // internal attributes
        // The upper 16 bits hold the Unix mode, which readers honour because the "made by" field
        // says Unix.
        put32(central, 0100644u << 16); // external attributes: a regular file
        put32(central, offset);
        central += name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    const auto count = static_cast<std::uint32_t>(m_entries.size());
    out += central;
    put32(out, 0x06054b50); // end of central directory
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk, then entries in total; they are equal in an archive of one part.
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0); // comment length
    return out;
}

void ZipWriter::save(const std::string& path) const
{
    const std::string data = bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if(!out)
        throw std::runtime_error("unable to write " + path);
}

} // namespace test
