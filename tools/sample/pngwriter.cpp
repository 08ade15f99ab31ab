/*
 * Builds a whole PNG file in memory: the signature, then a header chunk, one chunk with all the
 * compressed rows, and an empty end chunk. Numbers go through putU32() and each chunk through
 * chunk(), which adds its length and checksum.
 */
#include <tools/sample/pngwriter.h>

#include <zlib.h>

namespace sampleart {

namespace {

// Most significant byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void putU32(std::string& out, uint32_t value)
{
    for(int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    putU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data, but the length written before them counts the
    // data alone.
    const std::string body = std::string(type, 4) + data;
    out += body;
    putU32(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

// The vector must hold at least width * height * 4 bytes, as the rows are copied without a check.
std::string pngBytes(int width, int height, const std::vector<uint8_t>& rgba)
{
    std::string header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    // Each row starts with filter type 0.
    std::string raw;
    const size_t stride = static_cast<size_t>(width) * 4;
    for(int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgba.data()) + y * stride, stride);
    }
    // Room for the worst case; compress2() then replaces packedSize with the size really used, and
    // the string is cut to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

} // namespace sampleart
