// The decoder on animations: frames composed into full canvases with the dispose and blend
// operations, compared with frames that libpng decodes and a plain composition written here.

#include <tests/graphics/apngtestutil.h>
#include <tests/graphics/libpngreference.h>
#include <tests/graphics/pngfixture.h>

#include <gtest/gtest.h>

#include <optional>

using namespace pngfixture;
using apngtest::allZero;
using apngtest::decode;
using apngtest::sameCanvas;
using apngtest::slotPixels;

namespace {

// One frame: its pixels, the position of its top left corner on the canvas, and what happens to
// the canvas as it is drawn and afterwards. The rectangle must lie within the canvas, since the
// composition below does not clip.
struct FrameSpec
{
    Raster raster;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t dispose = DisposeNone;
    uint8_t blend = BlendSource;
};

// A file has a single IHDR, PLTE and tRNS, so all frames and the default image must share one
// colour type and bit depth. frames must not be empty, because buildFile takes both from the first
// one.
struct Animation
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    std::optional<Raster> defaultImage; // set: IDAT before the first fcTL, outside the animation
    std::vector<FrameSpec> frames;
    Bytes plte;
    Bytes trns;
    bool interlaced = false;
};

Bytes buildFile(const Animation& a)
{
    const Raster& first = a.frames.front().raster;
    PngWriter w;
    w.ihdr(a.width, a.height, first.bitDepth, first.colourType, a.interlaced);
    if(!a.plte.empty())
        w.chunk("PLTE", a.plte);
    if(!a.trns.empty())
        w.chunk("tRNS", a.trns);
    w.actl(uint32_t(a.frames.size()), 3);
    if(a.defaultImage)
        w.image(*a.defaultImage, a.interlaced);
    for(size_t i = 0; i < a.frames.size(); ++i) {
        const FrameSpec& f = a.frames[i];
        // Frame i lasts i + 1 hundredths of a second, so each has a delay of its own and a mix-up
        // of frames would show in the delays.
        w.fctl(f.raster.width, f.raster.height, f.x, f.y, uint16_t(i + 1), 100, f.dispose, f.blend);
        // Frame i begins the filter cycle at filter i modulo 5, so that even frames of few rows
        // meet different filters.
        const Bytes data = zlibCompress(scanlines(f.raster, a.interlaced, int(i)));
        // Without a default image the first frame is the IDAT itself, and its fcTL has to stand
        // before it; with one, every frame goes into fdAT.
        if(i == 0 && !a.defaultImage)
            w.idat(data);
        else
            w.fdat(data);
    }
    return w.iend().bytes();
}

// Wraps one raster as a still PNG with the animation's palette, transparency and interlacing, so
// libpng needs no knowledge of animation chunks to serve as the reference.
std::vector<uint8_t> libpngPixels(const Animation& a, const Raster& r)
{
    libpngreference::Picture p;
    EXPECT_TRUE(libpngreference::decode(standalonePng(r, a.plte, a.trns, a.interlaced), p));
    return p.rgba;
}

// Draws RGBA pixel s over d with colours not multiplied by alpha. The test for a transparent
// source has to come first: with both alphas 0 the divisor v would be 0, and the copy branch would
// overwrite d's colour.
void over(uint8_t* d, const uint8_t* s)
{
    const unsigned sa = s[3], da = d[3];
    if(sa == 0)
        return;
    if(sa == 255 || da == 0) {
        std::memcpy(d, s, 4);
    } else {
        // u weighs the old colour and sa * 255 the new one; v is their sum and also 255 times the
        // resulting alpha. All divisions round down, which the expected bytes depend on.
        const unsigned u = (255 - sa) * da, v = 65025 - (255 - da) * (255 - sa);
        for(int c = 0; c < 3; ++c)
            d[c] = uint8_t((sa * 255 * s[c] + u * d[c]) / v);
        d[3] = uint8_t(v / 255);
    }
}

// Composes the animation the way the engine shows it: slot k is the canvas once frame k is drawn.
// The animation starts from the default image when that image comes first; the first frame always
// replaces what it covers and is never restored to an earlier canvas.
std::vector<Bytes> expectedSlots(const Animation& a)
{
    const size_t bytes = size_t(a.width) * a.height * 4;
    Bytes canvas(bytes, 0);
    if(a.defaultImage)
        canvas = libpngPixels(a, *a.defaultImage);
    std::vector<Bytes> slots{canvas};
    if(!a.defaultImage)
        slots[0].assign(bytes, 0);
    for(size_t i = 0; i < a.frames.size(); ++i) {
        const FrameSpec& f = a.frames[i];
        const Bytes pixels = libpngPixels(a, f.raster);
        // Colour types 4 and 6 store alpha and tRNS supplies it for the others; with neither, OVER
        // is treated as a plain replacement.
        const bool noAlpha = f.raster.colourType != 4 && f.raster.colourType != 6 && a.trns.empty();
        const bool blendOver = i > 0 && !noAlpha && f.blend == BlendOver;
        const uint8_t dispose = i == 0 && f.dispose == DisposePrevious ? uint8_t(DisposeBackground) : f.dispose;
        // Kept before drawing, since PREVIOUS returns to the canvas as it was without this frame.
        const Bytes before = canvas;
        for(uint32_t y = 0; y < f.raster.height; ++y)
            for(uint32_t x = 0; x < f.raster.width; ++x) {
                uint8_t* d = &canvas[((size_t(f.y) + y) * a.width + f.x + x) * 4];
                const uint8_t* s = &pixels[(size_t(y) * f.raster.width + x) * 4];
                if(blendOver)
                    over(d, s);
                else
                    std::memcpy(d, s, 4);
            }
        // The slot is stored ahead of the dispose step, so a frame's dispose shows only in the
        // slots after it.
        slots.push_back(canvas);
        if(dispose == DisposeBackground)
            for(uint32_t y = 0; y < f.raster.height; ++y)
                std::memset(&canvas[((size_t(f.y) + y) * a.width + f.x) * 4], 0, size_t(f.raster.width) * 4);
        else if(dispose == DisposePrevious)
            canvas = before;
    }
    return slots;
}

// The seed fixes all samples. Of every four pixels the first is transparent, the second opaque,
// and the other two keep their random alpha.
Raster rgbaFrame(uint32_t w, uint32_t h, unsigned seed, uint8_t depth = 8)
{
    Raster r = randomRaster(w, h, 6, depth, seed);
    // Alphas of 0, 255 and in between, so that every branch of the over operation is taken.
    const uint16_t top = depth == 16 ? 65535 : 255;
    for(size_t p = 0; p < size_t(w) * h; ++p)
        r.samples[p * 4 + 3] = p % 4 == 0 ? 0 : p % 4 == 1 ? top : r.samples[p * 4 + 3];
    return r;
}

Animation animation(std::string name, uint32_t width, uint32_t height)
{
    Animation a;
    a.name = std::move(name);
    a.width = width;
    a.height = height;
    return a;
}

std::vector<Animation> animations()
{
    std::vector<Animation> list;
    {
        Animation a = animation("frame_before_image_data", 8, 6);
        a.frames = {{rgbaFrame(8, 6, 1), 0, 0, DisposeNone, BlendSource},
                    {rgbaFrame(4, 3, 2), 2, 1, DisposeBackground, BlendOver},
                    {rgbaFrame(3, 3, 3), 5, 3, DisposePrevious, BlendOver}};
        list.push_back(a);
    }
    {
        // The first frame asks for PREVIOUS and OVER above a red default image, so red must
        // neither shine through slot 1 nor come back beneath the second frame.
        Animation a = animation("image_data_before_frames", 6, 5);
        a.defaultImage = solidRgba(6, 5, 200, 0, 0, 255);
        a.frames = {{rgbaFrame(6, 5, 4), 0, 0, DisposePrevious, BlendOver},
                    {rgbaFrame(2, 4, 5), 4, 1, DisposeNone, BlendOver}};
        list.push_back(a);
    }
    {
        Animation a = animation("dispose_chain", 7, 7);
        // Each dispose feeds the next frame. The second frame is undone, so the third is drawn
        // over the first alone; the fourth clears columns 0 to 4 of the bottom row, taking with it
        // the part of the third frame in columns 3 and 4.
        a.frames = {{rgbaFrame(7, 7, 6), 0, 0, DisposeNone, BlendSource},
                    {rgbaFrame(3, 2, 7), 1, 1, DisposePrevious, BlendOver},
                    {rgbaFrame(4, 4, 8), 3, 3, DisposeNone, BlendOver},
                    {rgbaFrame(5, 1, 9), 0, 6, DisposeBackground, BlendSource},
                    {rgbaFrame(2, 2, 10), 5, 5, DisposePrevious, BlendOver},
                    {rgbaFrame(7, 7, 11), 0, 0, DisposeNone, BlendOver}};
        list.push_back(a);
    }
    {
        Animation a = animation("interlaced_16_bit", 11, 9);
        a.interlaced = true;
        // Neither 11 x 9 nor 9 x 5 is a multiple of 8, so the interlace passes differ in size and
        // end in partial steps.
        a.frames = {{rgbaFrame(11, 9, 12, 16), 0, 0, DisposeBackground, BlendSource},
                    {rgbaFrame(9, 5, 13, 16), 1, 3, DisposeNone, BlendOver}};
        list.push_back(a);
    }
    {
        Animation a = animation("palette_with_transparency", 9, 4);
        // Random 4-bit samples reach 15, so all 16 palette entries have to exist.
        for(int i = 0; i < 16; ++i)
            a.plte.insert(a.plte.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5)});
        // Only the first four entries get an alpha here and the remaining twelve are opaque.
        // Having tRNS at all is what makes OVER count for the second frame.
        a.trns = {0, 60, 128, 200};
        a.frames = {{randomRaster(9, 4, 3, 4, 14), 0, 0, DisposeNone, BlendSource},
                    {randomRaster(5, 3, 3, 4, 15), 3, 1, DisposeNone, BlendOver}};
        list.push_back(a);
    }
    {
        // Without alpha or tRNS every frame replaces what it covers, whatever its blend says.
        Animation a = animation("rgb_without_alpha", 5, 5);
        a.defaultImage = randomRaster(5, 5, 2, 8, 16);
        a.frames = {{randomRaster(5, 5, 2, 8, 17), 0, 0, DisposeNone, BlendOver},
                    {randomRaster(3, 3, 2, 8, 18), 1, 1, DisposeNone, BlendOver}};
        list.push_back(a);
    }
    return list;
}

// googletest finds this by argument lookup and prints the name for a failing case instead of the
// bytes of the object.
void PrintTo(const Animation& a, std::ostream* os)
{
    *os << a.name;
}

class AnimationCase : public ::testing::TestWithParam<Animation>
{};

TEST_P(AnimationCase, ComposesEveryFrameIntoItsSlot)
{
    const Animation& a = GetParam();
    DecodedPng png;
    ASSERT_EQ(decode(buildFile(a), png), 0);
    const uint32_t frames = uint32_t(a.frames.size());
    EXPECT_EQ(png.numFrames, frames);
    EXPECT_EQ(png.frameControls, frames);
    EXPECT_EQ(png.numPlays, 3u);
    // Slot 0 is set apart for the default image, and frame k, counted from 1, is in slot k.
    ASSERT_EQ(png.slotCount, frames + 1);
    // Without a separate default image the IDAT picture is the first frame, so the default slot is
    // 1 and slot 0 stays blank.
    EXPECT_EQ(png.defaultSlot, a.defaultImage ? 0u : 1u);
    ASSERT_EQ(png.frameDelays.size(), frames);
    for(uint32_t i = 0; i < frames; ++i)
        EXPECT_EQ(png.frameDelays[i], (i + 1) * 10);

    const std::vector<Bytes> expected = expectedSlots(a);
    if(!a.defaultImage) {
        EXPECT_TRUE(allZero(slotPixels(png, 0)));
    }
    for(size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE(sameCanvas(slotPixels(png, k), expected[k], a.width)) << "slot " << k;
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Animations, AnimationCase, ::testing::ValuesIn(animations()),
                         [](const ::testing::TestParamInfo<Animation>& info) { return info.param.name; });

Bytes pixel(const DecodedPng& png, size_t slot, uint32_t x, uint32_t y)
{
    const uint8_t* p = png.slot(slot) + (size_t(y) * png.width + x) * 4;
    return Bytes(p, p + 4);
}

// Slot 1 must show the half transparent blue unmixed. In slot 2 the green dot covers the left
// pixel only, so the right one reveals the dispose: zeros when cleared, red if the default image
// had been restored.
TEST(ApngAnimation, FirstFrameIsDrawnAsSourceAndNeverRestored)
{
    // Over a red default image, a first frame with blend OVER replaces the pixels and its dispose
    // PREVIOUS clears its rectangle instead of bringing the red back.
    const Raster red = solidRgba(2, 1, 255, 0, 0, 255);
    const Raster half = solidRgba(2, 1, 0, 0, 255, 128);
    const Raster dot = solidRgba(1, 1, 0, 255, 0, 255);
    const Bytes file = PngWriter()
                           .ihdr(red)
                           .actl(2)
                           .image(red)
                           .fctl(2, 1, 0, 0, 1, 10, DisposePrevious, BlendOver)
                           .fdat(zlibCompress(scanlines(half, false)))
                           .fctl(1, 1, 0, 0, 1, 10, DisposeNone, BlendOver)
                           .fdat(zlibCompress(scanlines(dot, false)))
                           .iend()
                           .bytes();
    DecodedPng png;
    ASSERT_EQ(decode(file, png), 0);
    EXPECT_EQ(pixel(png, 0, 1, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixel(png, 1, 0, 0), (Bytes{0, 0, 255, 128}));
    EXPECT_EQ(pixel(png, 2, 0, 0), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(pixel(png, 2, 1, 0), (Bytes{0, 0, 0, 0}));
}

TEST(ApngAnimation, OverBlendsHalfTransparentPixels)
{
    const Raster base = solidRgba(1, 1, 200, 100, 50, 128);
    const Raster top = solidRgba(1, 1, 10, 20, 30, 64);
    const Bytes file = PngWriter()
                           .ihdr(base)
                           .actl(2)
                           .fctl(1, 1, 0, 0)
                           .image(base)
                           .fctl(1, 1, 0, 0, 1, 10, DisposeNone, BlendOver)
                           .fdat(zlibCompress(scanlines(top, false)))
                           .iend()
                           .bytes();
    DecodedPng png;
    ASSERT_EQ(decode(file, png), 0);
    // Here u = 191 * 128 = 24448 and v = 64 * 255 + 24448 = 40768. Red is (16320 * 10 + 24448 *
    // 200) / 40768 = 123 and alpha is 40768 / 255 = 159, both rounded down.
    EXPECT_EQ(pixel(png, 2, 0, 0), (Bytes{123, 67, 41, 159}));
}

TEST(ApngAnimation, FrameDelaysInMilliseconds)
{
    struct Delay
    {
        uint16_t num, den, ms;
    };
    // A denominator of 0 counts as 100, so 1/0 is 10 ms. 100/1 is 100000 ms, which wraps at 16
    // bits to 100000 - 65536 = 34464. 7/3 rounds down to 2333, and a delay of 0 stays 0.
    const Delay delays[] = {{1, 0, 10}, {3, 100, 30}, {100, 1, 34464}, {0, 5, 0}, {7, 3, 2333}};
    const Raster r = solidRgba(1, 1, 1, 2, 3, 255);
    const Bytes data = zlibCompress(scanlines(r, false));
    PngWriter w;
    w.ihdr(r).actl(std::size(delays));
    for(size_t i = 0; i < std::size(delays); ++i) {
        w.fctl(1, 1, 0, 0, delays[i].num, delays[i].den);
        if(i == 0)
            w.idat(data);
        else
            w.fdat(data);
    }
    DecodedPng png;
    ASSERT_EQ(decode(w.iend().bytes(), png), 0);
    ASSERT_EQ(png.frameDelays.size(), std::size(delays));
    for(size_t i = 0; i < std::size(delays); ++i)
        EXPECT_EQ(png.frameDelays[i], delays[i].ms) << delays[i].num << "/" << delays[i].den;
}

TEST(ApngAnimation, AnimationCutShortKeepsTheFramesDrawn)
{
    // Three frames announced, the file ends inside the third frame's control chunk or its data:
    // slots 1 and 2 are drawn and slot 3 holds the copy of slot 2 that the second frame's
    // dispose made.
    const Raster a = solidRgba(2, 2, 9, 9, 9, 255);
    const Raster b = solidRgba(1, 1, 50, 60, 70, 255);
    PngWriter w;
    w.ihdr(a).actl(3).fctl(2, 2, 0, 0).image(a).fctl(1, 1, 1, 1).fdat(zlibCompress(scanlines(b, false)));
    // Taken before the third frame is appended, so it marks the byte at which that frame's fcTL
    // begins.
    const size_t head = w.bytes().size();
    const Bytes whole = w.fctl(2, 2, 0, 0).fdat(zlibCompress(scanlines(a, false))).bytes();
    // An fcTL chunk takes 38 bytes, so head + 20 ends within its fields. Dropping 8 bytes from the
    // end removes the fdAT's CRC and the last 4 bytes of its compressed data.
    for(const size_t cut : {head + 20, whole.size() - 8}) {
        DecodedPng png;
        ASSERT_EQ(decode(Bytes(whole.begin(), whole.begin() + cut), png), 0);
        // The slot count follows the three frames announced, not the two that are complete.
        ASSERT_EQ(png.slotCount, 4u);
        EXPECT_EQ(pixel(png, 1, 1, 1), (Bytes{9, 9, 9, 255})) << cut;
        EXPECT_EQ(pixel(png, 2, 1, 1), (Bytes{50, 60, 70, 255})) << cut;
        EXPECT_EQ(slotPixels(png, 3), slotPixels(png, 2)) << cut;
    }
}

} // namespace
