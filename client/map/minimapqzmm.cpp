// The QZMM file: a header, then one zlib-compressed record per seen block, then an end record.
#include <client/map/minimap.h>

#include <framework/core/filestream.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr char kMagic[4] = {'Q', 'Z', 'M', 'M'};
constexpr uint16 kVersion = 1;
constexpr int kCompressionLevel = 3;
constexpr char kDescription[] = "QZMM 1.0";
// Offset of the 16-bit data start field, right after the four magic bytes; saveQzmm seeks back
// here to fill it in.
constexpr uint32 kDataStartPosition = 4;
// The end record holds two coordinates and a floor but no length. readBlocks tests just the floor,
// against kFloorCount, and does not compare the coordinates with this value.
constexpr uint16 kEndCoordinate = 65535;
constexpr uint8 kEndFloor = 255;

using TileBytes = std::array<uint8, MinimapBlock::kByteCount>;

// True only when the stream inflates to exactly one block's bytes; zlib stops at the end of
// the buffer, so a stream that would expand further fails instead of writing past it.
bool inflateBlock(const std::vector<uint8>& compressed, TileBytes& out)
{
    uLongf size = out.size();
    const int result = uncompress(out.data(), &size, compressed.data(), static_cast<uLong>(compressed.size()));
    // uncompress sets size to the bytes it produced, so a stream that ends short is refused too.
    return result == Z_OK && size == out.size();
}

std::vector<uint8> deflateBlock(const MinimapBlock::Tiles& tiles)
{
    // compressBound gives the largest size the stream can need; the resize below trims the buffer
    // to the bytes compress2 wrote.
    std::vector<uint8> out(compressBound(MinimapBlock::kByteCount));
    uLongf size = out.size();
    if(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(tiles.data()), MinimapBlock::kByteCount,
                 kCompressionLevel) != Z_OK)
        throw stdext::exception("unable to compress minimap block");
    out.resize(size);
    return out;
}

} // namespace

// The data start is written as 0 at first and filled in once the end of the description is known.
// Exceptions are logged and not passed on, so the caller gets no sign of a failure.
void Minimap::saveQzmm(const std::string& fileName)
{
    try {
        const FileStreamPtr fout = g_resources.createFile(fileName);
        // The stream collects everything and writes the file on flush.
        fout->readAllToMemory();
        fout->write(kMagic, sizeof(kMagic));
        fout->addU16(0);
        fout->addU16(kVersion);
        fout->addU32(0);
        fout->addString(kDescription);
        const uint32 dataStart = fout->tell();
        fout->seek(kDataStartPosition);
        fout->addU16(static_cast<uint16>(dataStart));
        // Back to the end of the header, or the first record would overwrite the version and the
        // description.
        fout->seek(dataStart);

        writeBlocks(*fout);
        fout->addU16(kEndCoordinate);
        fout->addU16(kEndCoordinate);
        fout->addU8(kEndFloor);
        fout->flush();
        fout->close();
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("failed to save QZMM minimap: %s", e.what()));
    }
}

void Minimap::writeBlocks(FileStream& fout) const
{
    for(int z = 0; z < kFloorCount; ++z) {
        for(const auto& [key, entry] : m_blocks[z]) {
            if(!entry.block->wasSeen())
                continue;
            const std::vector<uint8> compressed = deflateBlock(entry.block->getTiles());
            // The key's remainder by 1024 is the block's column and the quotient its row; times 64
            // they give its corner tile. Key 2051 is column 3, row 2 and is written as x 192, y
            // 128.
            fout.addU16(static_cast<uint16>((key % 1024) * MinimapBlock::kSide));
            fout.addU16(static_cast<uint16>((key / 1024) * MinimapBlock::kSide));
            fout.addU8(static_cast<uint8>(z));
            // A block is 64 * 64 * 3 = 12288 bytes and zlib's bound adds only a few to that, so
            // the length fits 16 bits.
            fout.addU16(static_cast<uint16>(compressed.size()));
            fout.write(compressed.data(), static_cast<uint32>(compressed.size()));
        }
    }
}

// A failure is logged and returned as false. Blocks already copied in by readBlocks are not taken
// back then.
bool Minimap::loadQzmm(const std::string& fileName)
{
    try {
        const FileStreamPtr fin = g_resources.openFile(fileName);
        if(!fin)
            throw stdext::exception("unable to open file");
        fin->readAllToMemory();

        char magic[sizeof(kMagic)] = {};
        if(fin->read(magic, 1, sizeof(magic)) != sizeof(magic) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
            throw stdext::exception("invalid QZMM file");
        const uint16 dataStart = fin->getU16();
        const uint16 version = fin->getU16();
        // Read just to step over the 32-bit field that saveQzmm writes as 0.
        fin->getU32();
        if(version != kVersion)
            throw stdext::exception("QZMM version not supported");
        fin->getString();
        // The stored offset decides where the records begin, so anything between the description
        // and that point is skipped.
        fin->seek(dataStart);

        readBlocks(*fin);
        fin->close();
        return true;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("failed to load QZMM minimap: %s", e.what()));
        return false;
    }
}

void Minimap::readBlocks(FileStream& fin)
{
    std::vector<uint8> compressed;
    TileBytes tiles;
    for(;;) {
        const uint16 x = fin.getU16();
        const uint16 y = fin.getU16();
        const uint8 z = fin.getU8();
        if(z >= kFloorCount)
            return;
        const uint16 length = fin.getU16();
        compressed.resize(length);
        if(fin.read(compressed.data(), 1, length) != length)
            throw stdext::exception(stdext::format("in file '%s': read failed", fin.name()));
        // A corrupt block ends the list; the blocks before it, and this block's old tiles, stay.
        if(!inflateBlock(compressed, tiles))
            return;
        MinimapBlock& block = getOrCreateBlock(Position(x, y, z));
        // Replaces the whole block, including tiles that were already known; nothing is merged.
        std::memcpy(block.getTiles().data(), tiles.data(), tiles.size());
        // Without the two marks the old picture would stay in use and the loaded block would be
        // left out of the next save.
        block.setNeedsUpdate();
        block.setWasSeen();
    }
}
