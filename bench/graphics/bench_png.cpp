// The PNG codec beside libpng doing the same work: decoding a 1024 x 1024 RGBA picture (artwork
// and a sprite sheet), a 30-frame 256 x 256 animation (libpng decodes the same frames as separate
// files, since it has no animation support), and encoding 1024 x 1024. The decode benchmarks
// report "vs_libpng", the codec's time divided by that of libpng's simplified reader
// (png_image_*, to 8-bit RGBA) on the same file, the two taking turns in the same run.

#include <framework/graphics/apngloader.h>
#include <framework/graphics/pngencoder.h>

#include <png.h>
#include <tests/graphics/pngfixture.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>

using namespace pngfixture;

namespace {

// Smooth shading with some grain and a varying alpha, closer to artwork than noise or flat colour.
Bytes artwork(uint32_t width, uint32_t height, unsigned seed)
{
    // The C++ standard fixes the output of mt19937, so a given seed yields the same picture on
    // every platform.
    std::mt19937 gen(seed);
    Bytes rgba;
    rgba.reserve(size_t(width) * height * 4);
    for(uint32_t y = 0; y < height; ++y)
        for(uint32_t x = 0; x < width; ++x) {
            // One grain value of 0 to 7 serves both red and green. The sums can pass 255 and wrap
            // in the cast: with seed 1, x = 1023 and no grain, red is 1039 / 4 = 259, stored as 3.
            // Alpha is 255 in the first 48 of every 64 columns and follows the row in the other
            // 16.
            const unsigned grain = gen() % 8;
            rgba.insert(rgba.end(), {uint8_t((x + seed * 16) / 4 + grain), uint8_t((y * 3) / 8 + grain),
                                     uint8_t((x ^ y) & 0xf0), uint8_t(x % 64 < 48 ? 255 : (y * 2) & 0xff)});
        }
    return rgba;
}

// The decode benchmarks of still pictures take their input from here as well, so a change to
// save_png also changes the files that both decoders read.
Bytes encodeWithCodec(uint32_t width, uint32_t height, const Bytes& rgba)
{
    std::ostringstream out;
    save_png(out, width, height, 4, rgba.data());
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

// Widens the 8-bit samples to the 16 bits a Raster holds. The 6 is PNG's colour type for RGBA and
// the 8 is the bit depth; the ihdr call in animation() takes the two in the opposite order.
Raster rasterOf(uint32_t width, uint32_t height, const Bytes& rgba)
{
    return Raster{width, height, 6, 8, std::vector<uint16_t>(rgba.begin(), rgba.end())};
}

struct Animation
{
    Bytes file;
    std::vector<Bytes> frames; // each frame as a file of its own
};

// Built on the first call and kept for the rest of the run. Callers fetch it before their timing
// loop, which keeps the building out of the figures.
const Animation& animation()
{
    static const Animation anim = [] {
        Animation a;
        PngWriter w;
        // The acTL chunk has to precede the first IDAT, and its count must equal the number of
        // frames the loop below writes.
        w.ihdr(256, 256, 8, 6).actl(30);
        for(unsigned i = 0; i < 30; ++i) {
            const Raster frame = rasterOf(256, 256, artwork(256, 256, i));
            const Bytes data = zlibCompress(scanlines(frame, false, int(i)));
            // An fcTL ahead of the IDAT makes the default image the first frame of the animation;
            // later frames carry their data in fdAT chunks.
            w.fctl(256, 256, 0, 0, 1, 10, DisposeNone, BlendOver);
            if(i == 0)
                w.idat(data);
            else
                w.fdat(data);
            // The same compressed data goes into a file of its own, so libpng has the same pixels
            // to inflate and unfilter as the codec.
            a.frames.push_back(PngWriter().ihdr(frame).idat(data).iend().bytes());
        }
        a.file = w.iend().bytes();
        return a;
    }();
    return anim;
}

// 32 x 32 sprites on a transparent sheet: shaded discs with a soft edge, flat colour between.
Bytes spriteSheet(uint32_t size)
{
    Bytes rgba(size_t(size) * size * 4, 0);
    for(uint32_t y = 0; y < size; ++y)
        for(uint32_t x = 0; x < size; ++x) {
            const int dx = int(x % 32) - 16, dy = int(y % 32) - 16;
            const int d2 = dx * dx + dy * dy;
            // Pixels 14 or more from the cell's centre keep the transparent black of the initial
            // fill. The bound also holds d2 to 195 at most, so light stays at 60 or more and the
            // unsigned subtraction cannot wrap.
            if(d2 >= 14 * 14)
                continue;
            // Gives neighbouring cells different colours. The cell at column 1, row 0 is sprite 7,
            // whose red is 280 % 256 = 24 at the centre, where light is 255, and darker towards
            // the rim.
            const unsigned sprite = (x / 32) * 7 + (y / 32) * 13;
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            const unsigned light = 255 - unsigned(d2);
            p[0] = uint8_t((sprite * 40 % 256) * light / 255);
            p[1] = uint8_t((sprite * 90 % 256) * light / 255);
            p[2] = uint8_t((sprite * 20 % 256) * light / 255);
            // Squared distances of 145 to 195 form the half-transparent edge.
            p[3] = uint8_t(d2 > 12 * 12 ? 128 : 255);
        }
    return rgba;
}

const Bytes& sheet1024()
{
    static const Bytes file = encodeWithCodec(1024, 1024, spriteSheet(1024));
    return file;
}

const Bytes& picture1024()
{
    static const Bytes file = encodeWithCodec(1024, 1024, artwork(1024, 1024, 1));
    return file;
}

// The file is copied into a string stream first, and that copy counts towards the codec's time.
// load_apng returns 0 on success.
bool decodeWithCodec(const Bytes& file)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    DecodedPng png;
    const bool ok = load_apng(in, png) == 0;
    benchmark::DoNotOptimize(png.pixels.get());
    return ok;
}

bool decodeWithLibpng(const Bytes& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The reader requires a zeroed png_image with its version set before this call, which then
    // fills in the width and height.
    if(!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format and the
    // dimensions.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    benchmark::DoNotOptimize(rgba.data());
    return ok;
}

// Codec and libpng take turns, so that both see the same load of a shared machine.
void compareDecoders(benchmark::State& state, const std::function<void()>& codec, const std::function<void()>& libpng)
{
    using clock = std::chrono::steady_clock;
    clock::duration ours{}, theirs{};
    for(auto _ : state) {
        // The reading at t1 ends the codec's span and starts libpng's, so nothing between the two
        // goes uncounted. The time the benchmark itself reports covers both decoders together.
        const auto t0 = clock::now();
        codec();
        const auto t1 = clock::now();
        libpng();
        ours += t1 - t0;
        theirs += clock::now() - t1;
    }
    // Below 1 the codec is faster: 30 ms against 20 ms gives 1.5. The floor of 1 avoids a division
    // by zero.
    state.counters["vs_libpng"] = double(ours.count()) / double(std::max<clock::rep>(1, theirs.count()));
    state.counters["libpng_ms"] =
        std::chrono::duration<double, std::milli>(theirs).count() / double(std::max<int64_t>(1, state.iterations()));
}

void BM_DecodeRgba1024(benchmark::State& state)
{
    const Bytes& file = picture1024();
    compareDecoders(
        state, [&] { decodeWithCodec(file); }, [&] { decodeWithLibpng(file); });
}
BENCHMARK(BM_DecodeRgba1024)->Unit(benchmark::kMillisecond);

void BM_DecodeSpriteSheet1024(benchmark::State& state)
{
    const Bytes& file = sheet1024();
    compareDecoders(
        state, [&] { decodeWithCodec(file); }, [&] { decodeWithLibpng(file); });
}
BENCHMARK(BM_DecodeSpriteSheet1024)->Unit(benchmark::kMillisecond);

void BM_DecodeRgba1024Libpng(benchmark::State& state)
{
    const Bytes& file = picture1024();
    for(auto _ : state)
        decodeWithLibpng(file);
    // Counts decoded pixels, 4 MiB per iteration, not the size of the compressed file.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_DecodeRgba1024Libpng)->Unit(benchmark::kMillisecond);

void BM_DecodeApng30x256(benchmark::State& state)
{
    const Animation& a = animation();
    compareDecoders(
        state, [&] { decodeWithCodec(a.file); },
        [&] {
            // One iteration sets the whole animation against all of its frames, so the ratio
            // compares equal numbers of pixels.
            for(const Bytes& frame : a.frames)
                decodeWithLibpng(frame);
        });
}
BENCHMARK(BM_DecodeApng30x256)->Unit(benchmark::kMillisecond);

void BM_DecodeApng30x256Libpng(benchmark::State& state)
{
    const Animation& a = animation();
    for(auto _ : state)
        for(const Bytes& frame : a.frames)
            decodeWithLibpng(frame);
}
BENCHMARK(BM_DecodeApng30x256Libpng)->Unit(benchmark::kMillisecond);

// Uses the same pixels as BM_SavePng1024Libpng, so the two times and the two file_bytes counters
// can be compared directly.
void BM_SavePng1024(benchmark::State& state)
{
    const Bytes rgba = artwork(1024, 1024, 2);
    size_t size = 0;
    for(auto _ : state)
        size = encodeWithCodec(1024, 1024, rgba).size();
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_SavePng1024)->Unit(benchmark::kMillisecond);

// libpng at the same settings: level 9, adaptive filters, one compression.
void BM_SavePng1024Libpng(benchmark::State& state)
{
    const Bytes rgba = artwork(1024, 1024, 2);
    size_t size = 0;
    for(auto _ : state) {
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler given, libpng reports a failure by jumping back here, so this must
        // come before the calls below that can fail.
        if(setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t length) {
                // The pointer is the &out passed to png_set_write_fn; libpng hands over the file
                // in pieces, which are appended in order.
                auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + length);
            },
            nullptr);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, 1024, 1024, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows go in from top to bottom, row y starting at byte y * 4096.
        for(uint32_t y = 0; y < 1024; ++y)
            png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * 1024 * 4));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        size = out.size();
    }
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_SavePng1024Libpng)->Unit(benchmark::kMillisecond);

} // namespace
