#pragma once

#include <cstdint>
#include <string>
#include <vector>

// QZMM minimap files for tests, fuzz seeds and benchmarks, written from the file layout with
// zlib directly and sharing nothing with the client's saver.
namespace tools {

constexpr int kQzmmBlockSide = 64;
constexpr int kQzmmBlockBytes = kQzmmBlockSide * kQzmmBlockSide * 3;

// One block record as it lies in the file. The length field is the data's size unless
// length is set (a wrong length makes a truncated or corrupt record).
struct QzmmRecord
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t z = 7;
    std::string data;
    int length = -1;
};

struct QzmmPlan
{
    std::string magic = "QZMM";
    // The data start field; 0 places the records right after the header and what follows it.
    uint16_t dataStart = 0;
    uint16_t version = 1;
    uint32_t flags = 0;
    std::string description = "QZMM 1.0";
    // Bytes between the header's end and the first record.
    std::string gap;
    std::vector<QzmmRecord> records;
    bool endRecord = true;
};

// 64 x 64 tiles of three bytes (flags, colour, speed), row-major.
class QzmmTiles
{
public:
    QzmmTiles(uint8_t flags = 0, uint8_t color = 255, uint8_t speed = 10);
    void set(int x, int y, uint8_t flags, uint8_t color, uint8_t speed);
    uint8_t flags(int x, int y) const { return static_cast<uint8_t>(m_bytes[offset(x, y)]); }
    uint8_t color(int x, int y) const { return static_cast<uint8_t>(m_bytes[offset(x, y) + 1]); }
    uint8_t speed(int x, int y) const { return static_cast<uint8_t>(m_bytes[offset(x, y) + 2]); }
    const std::string& bytes() const { return m_bytes; }

private:
    static std::size_t offset(int x, int y) { return (static_cast<std::size_t>(y) * kQzmmBlockSide + x) * 3; }
    std::string m_bytes;
};

// A tile pattern that differs from block to block: every field varies with the seed.
QzmmTiles patternTiles(int seed);

// A zlib stream of the bytes at that compression level.
std::string deflateBytes(const std::string& bytes, int level = 3);
// The record of a block of tiles, compressed at level 3.
QzmmRecord blockRecord(uint16_t x, uint16_t y, uint8_t z, const QzmmTiles& tiles);

std::string makeQzmm(const QzmmPlan& plan);

// What a QZMM file holds, read with zlib directly; throws std::runtime_error on a bad file.
struct QzmmContent
{
    uint16_t dataStart = 0;
    uint16_t version = 0;
    uint32_t flags = 0;
    std::string description;
    struct Block
    {
        uint16_t x;
        uint16_t y;
        uint8_t z;
        std::string tiles;
    };
    std::vector<Block> blocks;
    // Bytes after the end record.
    std::size_t trailing = 0;
};
QzmmContent readQzmm(const std::string& file);

} // namespace tools
