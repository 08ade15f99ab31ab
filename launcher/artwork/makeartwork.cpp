// Paints the launcher's artwork (1536 x 1024, 8-bit RGB: a night sky over layered ridges) and
// writes it as PNG bytes in a C++ source file, so that the picture is built into the launcher.
//   makeartwork OUTPUT.cpp
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int s_width = 1536;
constexpr int s_height = 1024;

struct Rgb
{
    double r, g, b;
};

// Gives a at t = 0 and b at t = 1. Values of t outside that range are clamped, so the result stays
// between the two colours.
Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The height of a ridge line at column x, in rows from the top.
double ridge(double x, double base, double amplitude, double phase)
{
    // The weights add up to 1, so the line stays within amplitude of base: 490 to 790 for base 640
    // and amplitude 150. Rows count downward, so a positive sum raises the ridge.
    return base - amplitude * (0.55 * std::sin(x * 0.0041 + phase) + 0.3 * std::sin(x * 0.0117 + phase * 2.1) +
                               0.15 * std::sin(x * 0.031 + phase * 3.7));
}

// Each pixel is painted from back to front: sky, glow, moon, star, then the ridges, which cover
// what lies behind them.
std::vector<uint8_t> paint()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(s_width) * s_height * 3);
    const Rgb zenith{14, 9, 30}, horizon{92, 48, 112}, glow{236, 170, 120};
    const Rgb ridges[3] = {{58, 34, 78}, {36, 21, 52}, {18, 11, 28}};
    const double moonX = 1060, moonY = 300, moonRadius = 70;
    // A fixed seed and wrapping 32-bit arithmetic give the same stars on each run.
    uint32_t seed = 0x2545F491u;
    std::vector<uint8_t> stars(pixels.size() / 3, 0);
    for(int i = 0; i < 900; ++i) {
        seed = seed * 1664525u + 1013904223u;
        int x = static_cast<int>(seed % s_width);
        seed = seed * 1664525u + 1013904223u;
        // 1024 * 2 / 3 is 682, so stars fall only in rows 0 to 681.
        int y = static_cast<int>(seed % (s_height * 2 / 3));
        // The value lies between 120 and 255, which leaves 0 free to mean no star.
        stars[static_cast<size_t>(y) * s_width + x] = static_cast<uint8_t>(120 + (seed >> 24) % 136);
    }
    for(int y = 0; y < s_height; ++y) {
        for(int x = 0; x < s_width; ++x) {
            double v = static_cast<double>(y) / s_height;
            // The exponent keeps the upper sky dark for longer: halfway down, the mix is about
            // 0.33, not 0.5.
            Rgb c = mix(zenith, horizon, std::pow(v, 1.6));
            double dx = x - moonX, dy = y - moonY, d = std::sqrt(dx * dx + dy * dy);
            // The glow weighs 0.35 at the moon's centre and about 0.13 at 260 pixels from it.
            c = mix(c, glow, 0.35 * std::exp(-d / 260.0));
            // The rim fades over two pixels: the weight is 0.5 at distance 69 and full from 68
            // inward.
            if(d < moonRadius)
                c = mix(c, Rgb{248, 226, 190}, std::min(1.0, (moonRadius - d) / 2.0));
            if(uint8_t star = stars[static_cast<size_t>(y) * s_width + x])
                c = mix(c, Rgb{255, 244, 230}, star / 255.0);
            // Nearer ridges come later, start lower and replace the colour outright. The haze
            // factor drops from 0.3 to 0.15 to 0, so the nearest ridge keeps its plain colour.
            for(int layer = 0; layer < 3; ++layer)
                if(y > ridge(x, 640 + layer * 120, 150 - layer * 30, layer * 1.7))
                    c = mix(ridges[layer], horizon, 0.15 * (2 - layer) * (1 - v));
            uint8_t* p = &pixels[(static_cast<size_t>(y) * s_width + x) * 3];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
        }
    }
    return pixels;
}

void collect(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

bool encode(const std::vector<uint8_t>& pixels, std::string& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The test for info comes first, so png_jmpbuf is never reached with a null png. Later libpng
    // errors return to this same branch for cleanup.
    if(!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, collect, nullptr);
    png_set_IHDR(png, info, s_width, s_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for(int y = 0; y < s_height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * s_width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: makeartwork OUTPUT.cpp\n");
        return 2;
    }
    std::string bytes;
    // Encoding finishes in memory before the output is opened, so a failure here leaves an
    // existing file untouched.
    if(!encode(paint(), bytes)) {
        std::fprintf(stderr, "makeartwork: PNG encoding failed\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if(!out)
        return 1;
    std::fprintf(out, "// Made by makeartwork.\n#include <launcher/artwork.h>\n\nnamespace launcher {\nnamespace {\n"
                      "const unsigned char s_bytes[] = {");
    // Writes 24 values to a line. The cast keeps bytes from 128 up positive where char is signed;
    // the trailing comma is valid in an initializer.
    for(size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", static_cast<unsigned char>(bytes[i]));
    std::fprintf(out, "\n};\n}\n\nstd::string_view builtInArtwork()\n{\n    return std::string_view("
                      "reinterpret_cast<const char*>(s_bytes), sizeof s_bytes);\n}\n\n} // namespace launcher\n");
    // Buffered output may only reach the disk on closing, so a failed close counts as a failed
    // run.
    return std::fclose(out) == 0 ? 0 : 1;
}
