/*
 * Builds QZMM files from a plan and reads them back into their parts. Tiles are laid out as raw
 * bytes, compressed into records and joined behind a header whose data start field is filled in
 * once its value is known. The reading side follows that field to the records, inflates each block
 * and stops at the first record with a floor above 15. The writer takes the plan's values as
 * given, so it can also make malformed files, while the reader throws on them.
 */
#include "qzmmgenerator.h"

#include <zlib.h>

#include <stdexcept>

namespace tools {

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void putU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, uint32_t value)
{
    putU16(out, static_cast<uint16_t>(value & 0xFFFF));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

// Reads little-endian values from a file's bytes, failing at its end.
class Reader
{
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    uint8_t u8() { return static_cast<uint8_t>(take(1)[0]); }
    uint16_t u16()
    {
        const std::string b = take(2);
        // The casts to uint8_t come before the shift because char may be signed, and a byte such
        // as 0xFF would otherwise spread ones over the upper bits.
        return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
    }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
    // The other reads go through here, so this one check guards them all. A failed read leaves the
    // position unchanged.
    std::string take(std::size_t count)
    {
        if(m_at + count > m_bytes.size())
            throw std::runtime_error("truncated QZMM file");
        const std::string part = m_bytes.substr(m_at, count);
        m_at += count;
        return part;
    }
    void seek(std::size_t at)
    {
        // A position equal to the size is allowed; the next read of a byte then throws.
        if(at > m_bytes.size())
            throw std::runtime_error("data start past the end");
        m_at = at;
    }
    std::size_t left() const { return m_bytes.size() - m_at; }

private:
    // Held by reference, so the file's bytes must outlive the reader.
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

} // namespace

QzmmTiles::QzmmTiles(uint8_t flags, uint8_t color, uint8_t speed)
{
    m_bytes.reserve(kQzmmBlockBytes);
    for(int i = 0; i < kQzmmBlockSide * kQzmmBlockSide; ++i) {
        m_bytes.push_back(static_cast<char>(flags));
        m_bytes.push_back(static_cast<char>(color));
        m_bytes.push_back(static_cast<char>(speed));
    }
}

// Coordinates are not checked and must lie in 0 to 63. Tile (1, 2) starts at byte (2 * 64 + 1) * 3
// = 387.
void QzmmTiles::set(int x, int y, uint8_t flags, uint8_t color, uint8_t speed)
{
    m_bytes[offset(x, y)] = static_cast<char>(flags);
    m_bytes[offset(x, y) + 1] = static_cast<char>(color);
    m_bytes[offset(x, y) + 2] = static_cast<char>(speed);
}

QzmmTiles patternTiles(int seed)
{
    QzmmTiles tiles;
    for(int y = 0; y < kQzmmBlockSide; ++y) {
        for(int x = 0; x < kQzmmBlockSide; ++x) {
            // For x 1, y 2 and seed 1, v is 7 + 26 + 31 = 64, which gives flags 1, colour 64 and
            // speed 65. With seeds from zero up, bit 0 of the flags is set, colours stay below 216
            // and speeds lie in 1 to 200.
            const int v = x * 7 + y * 13 + seed * 31;
            tiles.set(x, y, static_cast<uint8_t>(1 | (v & 6)), static_cast<uint8_t>(v % 216),
                      static_cast<uint8_t>(1 + v % 200));
        }
    }
    return tiles;
}

std::string deflateBytes(const std::string& bytes, int level)
{
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
    // replaces size with the real length, to which the text is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                 static_cast<uLong>(bytes.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

QzmmRecord blockRecord(uint16_t x, uint16_t y, uint8_t z, const QzmmTiles& tiles)
{
    return QzmmRecord{x, y, z, deflateBytes(tiles.bytes()), -1};
}

std::string makeQzmm(const QzmmPlan& plan)
{
    std::string out = plan.magic;
    const std::size_t dataStartAt = out.size();
    // Holds the place of the data start, which depends on the description and gap that follow. It
    // is overwritten below at an offset taken from the magic's real length.
    putU16(out, 0);
    putU16(out, plan.version);
    putU32(out, plan.flags);
    putU16(out, static_cast<uint16_t>(plan.description.size()));
    out += plan.description;
    out += plan.gap;
    // A value set in the plan wins even when it is wrong. Otherwise the field is the size so far:
    // 22 with the default magic and description and no gap.
    const uint16_t dataStart = plan.dataStart ? plan.dataStart : static_cast<uint16_t>(out.size());
    out[dataStartAt] = static_cast<char>(dataStart & 0xFF);
    out[dataStartAt + 1] = static_cast<char>(dataStart >> 8);
    for(const QzmmRecord& record : plan.records) {
        putU16(out, record.x);
        putU16(out, record.y);
        out.push_back(static_cast<char>(record.z));
        // A length of zero or more replaces the real size in the field alone; the data is still
        // written whole.
        putU16(out, static_cast<uint16_t>(record.length >= 0 ? record.length : static_cast<int>(record.data.size())));
        out += record.data;
    }
    if(plan.endRecord) {
        // Laid out like a record's position, but with floor 255, and with no length or data after
        // it.
        putU16(out, 0xFFFF);
        putU16(out, 0xFFFF);
        out.push_back(static_cast<char>(0xFF));
    }
    return out;
}

QzmmContent readQzmm(const std::string& file)
{
    Reader in(file);
    if(in.take(4) != "QZMM")
        throw std::runtime_error("wrong magic");
    QzmmContent content;
    content.dataStart = in.u16();
    content.version = in.u16();
    content.flags = in.u32();
    content.description = in.take(in.u16());
    in.seek(content.dataStart);
    for(;;) {
        // Braced initialisation evaluates from left to right, so x, y and floor are read in file
        // order.
        QzmmContent::Block block{in.u16(), in.u16(), in.u8(), {}};
        // The end record is known by its floor alone, before a length is read. A file without one
        // runs into the reader's truncation error instead.
        if(block.z > 15)
            break;
        const std::string data = in.take(in.u16());
        uLongf size = kQzmmBlockBytes;
        block.tiles.assign(kQzmmBlockBytes, '\0');
        // A stream that inflates to more than a block fails in uncompress for lack of room; a
        // shorter one succeeds and is caught by the size comparison.
        if(uncompress(reinterpret_cast<Bytef*>(block.tiles.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size())) != Z_OK ||
           size != kQzmmBlockBytes)
            throw std::runtime_error("bad block data");
        content.blocks.push_back(block);
    }
    content.trailing = in.left();
    return content;
}

} // namespace tools
