// Paints the launcher's icon (a crescent moon on a night-violet tile, as in the artwork) and
// writes it as an icon file with 16, 32, 48 and 256 pixel pictures (32-bit with alpha).
//   makeicon OUTPUT.ico
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgba
{
    double r, g, b, a;
};

// How much of the sample point (x, y), in units of the icon's side, the picture covers.
Rgba sample(double x, double y)
{
    // A tile with rounded corners.
    const double corner = 0.2;
    const double cx = std::clamp(x, corner, 1 - corner), cy = std::clamp(y, corner, 1 - corner);
    if(std::hypot(x - cx, y - cy) > corner)
        return {0, 0, 0, 0};
    Rgba c{30 + 28 * y, 18 + 16 * y, 48 + 40 * y, 255};
    // The moon, less a disc beside it: a crescent.
    const bool moon = std::hypot(x - 0.5, y - 0.5) < 0.32;
    const bool shadow = std::hypot(x - 0.64, y - 0.4) < 0.27;
    if(moon && !shadow)
        c = {244, 227, 189, 255};
    return c;
}

// One picture of side size, rows from the bottom, blue, green, red and alpha per pixel.
std::vector<uint8_t> paint(int size)
{
    constexpr int grid = 4; // samples per pixel and axis, for smooth edges
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for(int row = 0; row < size; ++row)
        for(int column = 0; column < size; ++column) {
            double r = 0, g = 0, b = 0, a = 0;
            for(int i = 0; i < grid; ++i)
                for(int j = 0; j < grid; ++j) {
                    Rgba s = sample((column + (j + 0.5) / grid) / size, (row + (i + 0.5) / grid) / size);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            uint8_t* p = &pixels[(static_cast<size_t>(size - 1 - row) * size + column) * 4];
            p[0] = static_cast<uint8_t>(a > 0 ? b / a : 0);
            p[1] = static_cast<uint8_t>(a > 0 ? g / a : 0);
            p[2] = static_cast<uint8_t>(a > 0 ? r / a : 0);
            p[3] = static_cast<uint8_t>(a / (grid * grid));
        }
    return pixels;
}

void put16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A picture in the icon file's form: the bitmap header (twice the height: colour and mask), the
// colour rows, then the mask rows (all clear: alpha decides), each padded to four bytes.
std::string picture(int size)
{
    std::string out;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    for(int i = 0; i < 6; ++i)
        put32(out, 0);
    const std::vector<uint8_t> pixels = paint(size);
    out.append(pixels.begin(), pixels.end());
    const size_t maskRow = static_cast<size_t>((size + 31) / 32) * 4;
    out.append(maskRow * size, '\0');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: makeicon OUTPUT.ico\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 256};
    constexpr unsigned count = sizeof sizes / sizeof sizes[0];
    std::string head, body;
    put16(head, 0);
    put16(head, 1); // an icon
    put16(head, count);
    uint32_t offset = 6 + 16 * count;
    for(int size : sizes) {
        const std::string bytes = picture(size);
        head.push_back(static_cast<char>(size % 256)); // 0 stands for 256
        head.push_back(static_cast<char>(size % 256));
        head.push_back(0);
        head.push_back(0);
        put16(head, 1);
        put16(head, 32);
        put32(head, static_cast<uint32_t>(bytes.size()));
        put32(head, offset);
        offset += static_cast<uint32_t>(bytes.size());
        body += bytes;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if(!out)
        return 1;
    const bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                         std::fwrite(body.data(), 1, body.size(), out) == body.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
