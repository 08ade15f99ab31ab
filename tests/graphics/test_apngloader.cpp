// The decoder on still pictures: every colour type and bit depth against libpng, the chunks it
// reads and skips, and files that must be refused or survived.

#include <tests/graphics/apngtestutil.h>
#include <tests/graphics/libpngreference.h>
#include <tests/graphics/pngfixture.h>

#include <gtest/gtest.h>

using namespace pngfixture;
using apngtest::allZero;
using apngtest::decode;
using apngtest::sameCanvas;
using apngtest::slotPixels;

namespace {

// Checks decoded PNG pictures against expected RGBA pixels, and damaged files for refusal or
// survival. allFormats lists the format combinations, makePicture turns one into a file, and
// StillPicture decodes that file through libpng for the expected canvas and through the loader for
// the result. The later tests assemble small files by hand so that a single chunk or byte can be
// odd. A return of 0 with a cleared canvas means accepted but not drawn; -1 means refused, with no
// pixels held.
struct FormatCase
{
    uint8_t colourType;
    uint8_t bitDepth;
    bool transparency;
    bool interlaced;
};

// Gives names such as type3_depth4_trns_interlaced. GoogleTest allows only letters, digits and
// underscores in them and needs them distinct, so a field added to FormatCase to make more cases
// has to show up here too.
std::string describe(const FormatCase& c)
{
    return "type" + std::to_string(c.colourType) + "_depth" + std::to_string(c.bitDepth) +
           (c.transparency ? "_trns" : "") + (c.interlaced ? "_interlaced" : "");
}

std::string formatName(const ::testing::TestParamInfo<FormatCase>& info)
{
    return describe(info.param);
}

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << describe(c);
}

// A picture in the case's format with its PLTE and tRNS; pixels are random, and with
// transparency every third pixel takes the transparent colour so that the tRNS rule is hit.
Bytes makePicture(const FormatCase& c, uint32_t width, uint32_t height)
{
    // The seed depends on type and depth alone, 1000 + 6 * 37 + 8 = 1230 for RGBA at depth 8, so a
    // failure repeats and the plain and interlaced files start from the same samples.
    Raster r = randomRaster(width, height, c.colourType, c.bitDepth, 1000 + c.colourType * 37 + c.bitDepth);
    Bytes plte, trns;
    std::mt19937 gen(7);
    if(c.colourType == 3) {
        for(int i = 0; i < (1 << c.bitDepth); ++i)
            for(int k = 0; k < 3; ++k)
                plte.push_back(uint8_t(gen()));
        // Covers half the palette plus one entry: 129 of 256 at depth 8, which leaves the higher
        // indexes without an alpha so that they must come out opaque.
        if(c.transparency)
            for(int i = 0; i < (1 << c.bitDepth) / 2 + 1; ++i)
                trns.push_back(uint8_t(gen()));
    } else if(c.transparency) {
        const int channels = r.channels();
        std::vector<uint16_t> key(channels);
        for(int k = 0; k < channels; ++k) {
            key[k] = r.samples[k];
            put16(trns, key[k]);
        }
        // Every channel is overwritten, because a pixel is transparent only if all its channels
        // match the key. At 13 x 11 that makes 48 of 143 pixels.
        for(size_t p = 0; p < size_t(width) * height; p += 3)
            for(int k = 0; k < channels; ++k)
                r.samples[p * channels + k] = key[k];
    }
    return standalonePng(r, plte, trns, c.interlaced);
}

// Yields 52 cases: 15 pairs of type and depth, each plain and interlaced, and 22 more with tRNS.
std::vector<FormatCase> allFormats()
{
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> depths = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    std::vector<FormatCase> cases;
    for(const auto& [type, list] : depths)
        for(uint8_t depth : list)
            for(bool interlaced : {false, true}) {
                cases.push_back({type, depth, false, interlaced});
                // Types 4 and 6 carry an alpha per pixel, and PNG forbids tRNS with them.
                if(type == 0 || type == 2 || type == 3)
                    cases.push_back({type, depth, true, interlaced});
            }
    return cases;
}

class StillPicture : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(StillPicture, DecodesLikeLibpng)
{
    // 13 x 11 leaves partial bytes at the row ends and partly empty interlace passes.
    const Bytes file = makePicture(GetParam(), 13, 11);
    libpngreference::Picture expected;
    // A file that libpng rejects ends the case here, before it can be mistaken for a decoder
    // difference.
    ASSERT_TRUE(libpngreference::decode(file, expected));

    DecodedPng png;
    ASSERT_EQ(decode(file, png), 0);
    EXPECT_EQ(png.width, 13u);
    EXPECT_EQ(png.height, 11u);
    EXPECT_EQ(png.slotCount, 1u);
    EXPECT_EQ(png.defaultSlot, 0u);
    EXPECT_EQ(png.numFrames, 1u);
    EXPECT_EQ(png.frameControls, 0u);
    EXPECT_EQ(png.numPlays, 0u);
    // The result is four-byte RGBA whatever the input format, so it can be compared directly with
    // expected.rgba.
    EXPECT_EQ(png.bpp, 4);
    EXPECT_EQ(png.colourType, 6);
    EXPECT_TRUE(sameCanvas(slotPixels(png, 0), expected.rgba, 13));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, StillPicture, ::testing::ValuesIn(allFormats()), formatName);

TEST(ApngLoader, TransparencyTablesGiveTheDocumentedAlphas)
{
    // Palette with tRNS (0, 128): index 0 clear, 1 half, the rest opaque.
    Raster pal{3, 1, 3, 8, {0, 1, 2}};
    DecodedPng png;
    // The three palette entries are the same grey, 50, so only the alpha tells the pixels apart.
    ASSERT_EQ(decode(standalonePng(pal, Bytes(9, 50), {0, 128}), png), 0);
    EXPECT_EQ(slotPixels(png, 0), (Bytes{50, 50, 50, 0, 50, 50, 50, 128, 50, 50, 50, 255}));

    // Grey at depth 2 with tRNS grey 3: sample 3 is clear, sample 2 is (170, 170, 170, 255).
    Raster grey{2, 1, 0, 2, {3, 2}};
    // The key is matched against the raw 2-bit sample, before 3 is scaled to 255 and 2 to 2 * 85 =
    // 170.
    ASSERT_EQ(decode(standalonePng(grey, {}, {0, 3}), png), 0);
    EXPECT_EQ(slotPixels(png, 0), (Bytes{255, 255, 255, 0, 170, 170, 170, 255}));

    // 16-bit samples are compared whole: 0x1234 is not the transparent 0x1299.
    Raster rgb{2, 1, 2, 16, {0x1234, 0x5678, 0x9abc, 0x1299, 0x5678, 0x9abc}};
    Bytes key;
    put16(key, 0x1299), put16(key, 0x5678), put16(key, 0x9abc);
    ASSERT_EQ(decode(standalonePng(rgb, {}, key), png), 0);
    // The output keeps the high byte of each sample, so both pixels get the same colour. A
    // comparison made after that narrowing would clear both.
    EXPECT_EQ(slotPixels(png, 0), (Bytes{0x12, 0x56, 0x9a, 255, 0x12, 0x56, 0x9a, 0}));
}

TEST(ApngLoader, SkipsUnknownLetterChunksAndStopsAtOtherTypes)
{
    const Raster r = solidRgba(2, 2, 10, 20, 30, 255);
    const Bytes data = zlibCompress(scanlines(r, false));

    DecodedPng png;
    const Bytes skipped =
        PngWriter().ihdr(r).chunk("zzTx", {1, 2, 3}).idat(data).chunk("vpAg", Bytes(9, 7)).iend().bytes();
    ASSERT_EQ(decode(skipped, png), 0);
    EXPECT_EQ(slotPixels(png, 0), (Bytes{10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255}));

    // A type holding a digit ends decoding: the image data is never drawn.
    const Bytes stopped = PngWriter().ihdr(r).idat(data).chunk("ab1d", {}).iend().bytes();
    ASSERT_EQ(decode(stopped, png), 0);
    // The digit chunk follows complete image data, so the empty canvas shows that reading IDAT
    // does not draw by itself; drawing waits for a later chunk.
    EXPECT_TRUE(allZero(slotPixels(png, 0)));
}

TEST(ApngLoader, ReadsImageDataSplitOverChunksAndIgnoresCrcs)
{
    const Raster r = randomRaster(9, 7, 6, 8, 3);
    const Bytes data = zlibCompress(scanlines(r, false, 2));
    libpngreference::Picture expected;
    // The expected pixels come from an intact file, since libpng by default refuses a critical
    // chunk with a wrong CRC.
    ASSERT_TRUE(libpngreference::decode(standalonePng(r), expected));

    const size_t half = data.size() / 2;
    PngWriter w;
    w.ihdr(r).chunk("IDAT", Bytes(data.begin(), data.begin() + half), true);
    w.chunk("IDAT", Bytes(data.begin() + half, data.end())).iend();
    DecodedPng png;
    ASSERT_EQ(decode(w.bytes(), png), 0);
    EXPECT_TRUE(sameCanvas(slotPixels(png, 0), expected.rgba, 9));
}

TEST(ApngLoader, DamagedImageDataKeepsWhatWasDecoded)
{
    const Raster r = randomRaster(8, 8, 6, 8, 5, 200);
    const Bytes raw = scanlines(r, false);
    libpngreference::Picture full;
    ASSERT_TRUE(libpngreference::decode(standalonePng(r), full));

    // Stored (uncompressed) deflate data cut after four of the eight rows: those rows survive.
    Bytes stored(raw.size() + 64);
    // compress2 takes the buffer's capacity in size and writes back the real length. Level 0
    // stores the 264 raw bytes unchanged, which makes the cut below computable.
    uLongf size = uLongf(stored.size());
    compress2(stored.data(), &size, raw.data(), uLong(raw.size()), 0);
    stored.resize(size);
    const size_t rowBytes = 8 * 4 + 1;
    // Keeps the 2-byte zlib header, the 5-byte block header and four rows of 33 bytes (filter byte
    // plus 32 of pixels), 139 bytes in all.
    const Bytes cut(stored.begin(), stored.begin() + 2 + 5 + 4 * rowBytes);
    DecodedPng png;
    ASSERT_EQ(decode(PngWriter().ihdr(r).idat(cut).iend().bytes(), png), 0);
    Bytes expected = full.rgba;
    std::fill(expected.begin() + 4 * 8 * 4, expected.end(), 0);
    EXPECT_TRUE(sameCanvas(slotPixels(png, 0), expected, 8));

    // A file that ends inside its image data chunk never draws it.
    const Bytes file = standalonePng(r);
    // Signature and IHDR chunk take 8 + 25 = 33 bytes, the length and type of IDAT another 8, and
    // 10 bytes of its data follow.
    ASSERT_EQ(decode(Bytes(file.begin(), file.begin() + 33 + 8 + 10), png), 0);
    EXPECT_TRUE(allZero(slotPixels(png, 0)));

    // Garbage instead of zlib data draws nothing.
    ASSERT_EQ(decode(PngWriter().ihdr(r).idat(Bytes(40, 0xa5)).iend().bytes(), png), 0);
    // The low four bits of a zlib stream's first byte must be 8; 0xa5 has 5, so inflating fails at
    // once, yet the file is still accepted.
    EXPECT_TRUE(allZero(slotPixels(png, 0)));
}

struct MalformedCase
{
    const char* name;
    Bytes file;
};

// Starts from a valid 4 x 4 RGBA picture and departs from it in the point the name gives. Keep new
// cases correct otherwise, or they may be refused for another reason.
std::vector<MalformedCase> malformedFiles()
{
    const Raster r = solidRgba(4, 4, 1, 2, 3, 4);
    const Bytes data = zlibCompress(scanlines(r, false));
    const Bytes good = standalonePng(r);
    auto header = [] { return PngWriter().ihdr(4, 4, 8, 6); };
    auto animated = [&](uint32_t frames) {
        PngWriter w = header();
        w.actl(frames);
        return w;
    };
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes shortIhdr = PngWriter().chunk("IHDR", Bytes(12, 1)).bytes();

    // Some values are chosen for their arithmetic. Offset 0xfffffffe plus width 4 is 2 in 32 bits,
    // which would look inside the canvas, and 0x7fffffff squared times 4 wraps to 4. The last case
    // sends 200 bytes where the raw picture needs 4 * 17 = 68; the test above accepts unreadable
    // data, so here the amount must cause the refusal.
    return {
        {"empty", {}},
        {"short_signature", Bytes(good.begin(), good.begin() + 5)},
        {"signature_only", Bytes(good.begin(), good.begin() + 8)},
        {"bad_signature", badSignature},
        {"first_chunk_not_ihdr", PngWriter().chunk("PLTE", Bytes(13, 0)).idat(data).iend().bytes()},
        {"ihdr_length_12", shortIhdr},
        {"truncated_ihdr", Bytes(good.begin(), good.begin() + 20)},
        {"zero_width", PngWriter().ihdr(0, 4, 8, 6).idat(data).iend().bytes()},
        {"huge_ihdr", PngWriter().ihdr(0x7fffffff, 0x7fffffff, 8, 6).idat(data).iend().bytes()},
        {"canvas_over_limit", PngWriter().ihdr(16384, 16384, 8, 6).idat(data).iend().bytes()},
        {"rgb_depth_4", PngWriter().ihdr(4, 4, 4, 2).idat(data).iend().bytes()},
        {"palette_depth_16", PngWriter().ihdr(4, 4, 16, 3).idat(data).iend().bytes()},
        {"grey_depth_3", PngWriter().ihdr(4, 4, 3, 0).idat(data).iend().bytes()},
        {"colour_type_1", PngWriter().ihdr(4, 4, 8, 1).idat(data).iend().bytes()},
        {"colour_type_5", PngWriter().ihdr(4, 4, 8, 5).idat(data).iend().bytes()},
        {"colour_type_7", PngWriter().ihdr(4, 4, 8, 7).idat(data).iend().bytes()},
        {"colour_type_255", PngWriter().ihdr(4, 4, 16, 255).idat(data).iend().bytes()},
        {"no_image_data", header().iend().bytes()},
        {"fctl_without_actl", header().fctl(4, 4, 0, 0).idat(data).iend().bytes()},
        {"frame_outside_canvas", animated(1).fctl(4, 4, 1, 0).idat(data).iend().bytes()},
        {"frame_offset_wraps", animated(1).fctl(4, 4, 0xfffffffe, 0).idat(data).iend().bytes()},
        {"frame_of_zero_width", animated(1).fctl(0, 4, 0, 0).idat(data).iend().bytes()},
        {"more_frames_than_announced",
         animated(1).fctl(4, 4, 0, 0).idat(data).fctl(4, 4, 0, 0).fdat(data).iend().bytes()},
        {"frame_without_data",
         animated(2).fctl(4, 4, 0, 0).idat(data).fctl(4, 4, 0, 0).fctl(4, 4, 0, 0).fdat(data).iend().bytes()},
        {"last_frame_without_data", animated(2).idat(data).fctl(4, 4, 0, 0).fdat(data).fctl(4, 4, 0, 0).iend().bytes()},
        {"second_actl", animated(1).actl(1).fctl(4, 4, 0, 0).idat(data).iend().bytes()},
        {"frame_count_huge", animated(0xffffffff).idat(data).iend().bytes()},
        {"frames_over_canvas_limit", PngWriter().ihdr(4096, 4096, 8, 6).actl(4).idat(data).iend().bytes()},
        {"short_fctl", animated(1).chunk("fcTL", Bytes(20, 0)).idat(data).iend().bytes()},
        {"short_fdat", animated(2).idat(data).fctl(4, 4, 0, 0).chunk("fdAT", {0, 0}).iend().bytes()},
        {"data_over_limit", header().idat(Bytes(200, 0)).iend().bytes()},
    };
}

TEST(ApngLoader, RefusesMalformedFiles)
{
    for(const MalformedCase& c : malformedFiles()) {
        // A fresh result for each file, so the pointer checked below comes from this decode alone.
        DecodedPng png;
        EXPECT_EQ(decode(c.file, png), -1) << c.name;
        EXPECT_EQ(png.pixels, nullptr) << c.name;
    }
}

TEST(ApngLoader, ReleaseFreesTheResult)
{
    DecodedPng png;
    ASSERT_EQ(decode(standalonePng(solidRgba(3, 3, 1, 1, 1, 1)), png), 0);
    free_apng(png);
    // Releasing also resets the fields, so nothing still describes the old picture.
    EXPECT_EQ(png.pixels, nullptr);
    EXPECT_TRUE(png.frameDelays.empty());
    EXPECT_EQ(png.width, 0u);
}

} // namespace
