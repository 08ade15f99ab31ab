// The encoder: round trips through our decoder and libpng, the file layout, the zlib window and
// the external checker.

#include <framework/graphics/pngencoder.h>

#include <tests/graphics/apngtestutil.h>
#include <tests/graphics/libpngreference.h>
#include <tests/graphics/pngfixture.h>
#include <tests/support/tempdir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using pngfixture::Bytes;

namespace {

// Encodes into memory. The encoder gets a bare pointer without a length, so rgba must hold width *
// height * channels bytes. An empty result means that nothing was written.
Bytes encode(uint32_t width, uint32_t height, const Bytes& rgba, int channels = 4)
{
    std::ostringstream out;
    save_png(out, width, height, channels, rgba.data());
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

// The fixed seed gives the same pixels on each run. Random bytes hardly compress, so the encoded
// file stays about as large as its pixels, which the chunk test relies on.
Bytes noise(uint32_t width, uint32_t height, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes rgba(size_t(width) * height * 4);
    for(uint8_t& b : rgba)
        b = uint8_t(gen());
    return rgba;
}

// Neighbouring pixels differ by a constant in each channel, modulo 256: from x = 0 to x = 1 in the
// first row, (0, 0, 0, 255) becomes (3, 0, 7, 254), a difference of (3, 0, 7, 255). PNG filters
// subtract modulo 256 as well, so the wraps do not disturb the pattern.
Bytes gradient(uint32_t width, uint32_t height)
{
    Bytes rgba;
    for(uint32_t y = 0; y < height; ++y)
        for(uint32_t x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 3 + y), uint8_t(y * 5), uint8_t(x * 7 + y * 2), uint8_t(255 - x)});
    return rgba;
}

struct Chunk
{
    std::string type;
    Bytes data;
};

// Splits a file into its chunks, checking the signature and every CRC on the way.
std::vector<Chunk> chunksOf(const Bytes& file)
{
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<Chunk> chunks;
    EXPECT_GE(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
    size_t at = 8;
    // Twelve bytes is the size of a chunk without data: length, type and CRC of four bytes each.
    while(at + 12 <= file.size()) {
        const uint32_t length = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        // A chunk that claims more data than the file has ends the walk, and the comparison of
        // positions after the loop then fails.
        if(at + 12 + length > file.size())
            break;
        Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
                Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)};
        const uint8_t* crcAt = &file[at + 8 + length];
        const uint32_t crc = uint32_t(crcAt[0]) << 24 | crcAt[1] << 16 | crcAt[2] << 8 | crcAt[3];
        // The CRC covers the type and the data but not the length field, so it starts four bytes
        // into the chunk and spans length + 4 bytes.
        EXPECT_EQ(crc, uint32_t(crc32(0, &file[at + 4], uInt(length + 4)))) << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

// The image data chunks together carry one zlib stream that may be cut anywhere, so they must be
// joined in file order before it is read.
Bytes imageData(const std::vector<Chunk>& chunks)
{
    Bytes data;
    for(const Chunk& c : chunks)
        if(c.type == "IDAT")
            data.insert(data.end(), c.data.begin(), c.data.end());
    return data;
}

TEST(PngEncoder, RoundTripsThroughBothDecoders)
{
    struct Case
    {
        uint32_t width, height;
        Bytes rgba;
    };
    // The sizes run from a single pixel through odd dimensions to a picture whose data needs
    // several chunks.
    const Case cases[] = {{1, 1, {10, 20, 30, 40}},
                          {37, 23, noise(37, 23, 1)},
                          {64, 48, gradient(64, 48)},
                          {200, 100, noise(200, 100, 2)}};
    for(const Case& c : cases) {
        const Bytes file = encode(c.width, c.height, c.rgba);
        DecodedPng png;
        ASSERT_EQ(apngtest::decode(file, png), 0) << c.width;
        EXPECT_EQ(apngtest::slotPixels(png, 0), c.rgba) << c.width;
        // libpng serves as an independent reader: a mistake shared by our encoder and decoder
        // would cancel out in the check above.
        libpngreference::Picture reference;
        ASSERT_TRUE(libpngreference::decode(file, reference)) << c.width;
        EXPECT_EQ(reference.rgba, c.rgba) << c.width;
    }
}

TEST(PngEncoder, WritesHeaderImageDataInChunksOf32KAndEnd)
{
    const std::vector<Chunk> chunks = chunksOf(encode(200, 100, noise(200, 100, 3)));
    // A row takes 200 * 4 + 1 bytes, so 100 rows make 80100. At 32768 bytes a chunk that needs
    // three, and with header and end chunk five in total.
    ASSERT_GE(chunks.size(), 5u); // 80 KB of noise takes three image data chunks at least
    EXPECT_EQ(chunks.front().type, "IHDR");
    // Width 200 and height 100 as big-endian 32-bit numbers, then bit depth 8, colour type 6 (RGB
    // with alpha) and zeros for compression, filter and interlace method.
    EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 0, 200, 0, 0, 0, 100, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    for(size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        // True for each image data chunk except the last; those must be full, and the last may be
        // shorter.
        if(i + 2 < chunks.size())
            EXPECT_EQ(chunks[i].data.size(), 32768u);
        else
            EXPECT_LE(chunks[i].data.size(), 32768u);
    }

    const std::vector<Chunk> tiny = chunksOf(encode(1, 1, {1, 2, 3, 4}));
    ASSERT_EQ(tiny.size(), 3u);
    EXPECT_EQ(tiny[1].type, "IDAT");
}

TEST(PngEncoder, ZlibHeaderAnnouncesTheSmallestWindowThatCoversTheData)
{
    struct Case
    {
        uint32_t width, height;
        uint8_t cmf; // compression method 8 with the window in the high nibble
    };
    // Uncompressed sizes 5, 410, 1040 and 40100 bytes: windows of 256, 512, 2048 and 32768 bytes.
    const Case cases[] = {{1, 1, 0x08}, {10, 10, 0x18}, {1, 208, 0x38}, {100, 100, 0x78}};
    // The size is (width * 4 + 1) * height, such as 5 * 208 = 1040 for the third case. That is
    // just above 1024, so the window must be 2048 = 2^(3 + 8), which puts 3 into the high nibble.
    for(const Case& c : cases) {
        const Bytes data = imageData(chunksOf(encode(c.width, c.height, gradient(c.width, c.height))));
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data[0], c.cmf) << c.width << "x" << c.height;
        // The zlib format requires the first two bytes, read as one big-endian number, to be a
        // multiple of 31, as with 0x789C = 30876 = 31 * 996.
        EXPECT_EQ((data[0] * 256 + data[1]) % 31, 0) << c.width << "x" << c.height;
    }
}

TEST(PngEncoder, AdaptiveFiltersBeatUnfilteredRowsOnSmoothPictures)
{
    const uint32_t w = 64, h = 64;
    const Bytes rgba = gradient(w, h);
    Bytes unfiltered;
    for(uint32_t y = 0; y < h; ++y) {
        // Filter type 0 in front of each row, which gives the stream of an encoder that does not
        // filter.
        unfiltered.push_back(0);
        unfiltered.insert(unfiltered.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
    }
    // Holds the capacity on the way into compress2 and the compressed size on the way out. The
    // bound is large enough for the worst case, so the call cannot run out of room.
    uLongf plainSize = compressBound(uLong(unfiltered.size()));
    Bytes plain(plainSize);
    // Level 9 makes the rival as small as zlib gets it by level, so a smaller result has to come
    // from the filters.
    compress2(plain.data(), &plainSize, unfiltered.data(), uLong(unfiltered.size()), 9);

    const Bytes data = imageData(chunksOf(encode(w, h, rgba)));
    EXPECT_LT(data.size(), plainSize);

    Bytes rows(unfiltered.size());
    uLongf rowsSize = uLongf(rows.size());
    // Unpacking the stream exposes the filter byte that starts each row of 257 bytes; the full
    // size must be 64 * 257 = 16448.
    ASSERT_EQ(uncompress(rows.data(), &rowsSize, data.data(), uLong(data.size())), Z_OK);
    ASSERT_EQ(rowsSize, rows.size());
    EXPECT_LE(rows[0], 1); // the first row tries None and Sub only
    for(uint32_t y = 1; y < h; ++y)
        EXPECT_GT(rows[size_t(y) * (w * 4 + 1)], 0) << "row " << y;
}

TEST(PngEncoder, PassesTheExternalChecker)
{
    if(std::system("command -v pngcheck >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    test::TempDir dir;
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {10, 10}, {200, 100}};
    for(const auto& [w, h] : sizes) {
        const Bytes file = encode(w, h, noise(w, h, w));
        const std::string path = dir.file("out" + std::to_string(w) + ".png");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the checker opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        EXPECT_EQ(std::system(("pngcheck -q '" + path + "' >/dev/null").c_str()), 0) << w << "x" << h;
    }
}

TEST(PngEncoder, WritesNothingForPicturesItCannotEncode)
{
    // An empty picture yields not even a signature.
    EXPECT_TRUE(encode(0, 5, {}).empty());
    // Twelve bytes are right for 2 x 2 pixels of three channels, so it is the channel count that
    // the encoder turns down.
    EXPECT_TRUE(encode(2, 2, Bytes(12, 1), 3).empty());
}

} // namespace
