#include <tools/sample/arenatileart.h>

#include <algorithm>
#include <cmath>

namespace sampleart {

namespace {

constexpr Rgba kObsidian{44, 40, 52};
constexpr Rgba kSeam{18, 16, 22};
constexpr Rgba kBasalt{70, 66, 78};
constexpr Rgba kEmber{236, 112, 40};
constexpr Rgba kEmberCore{255, 214, 120};
constexpr Rgba kRune{150, 110, 230};

// One slab of the floor: a little lighter at its upper left edge, darker at its lower right.
void slab(PixelCanvas& canvas, int x0, int y0, int w, int h, int salt)
{
    const double tone = 0.9 + noise(x0, y0, salt) / 420.0;
    for(int y = y0; y < y0 + h; ++y)
        for(int x = x0; x < x0 + w; ++x) {
            Rgba p = shade(kObsidian, tone + (noise(x, y, salt + 1) - 50) / 700.0);
            if(x == x0 || y == y0)
                p = shade(p, 1.25);
            else if(x == x0 + w - 1 || y == y0 + h - 1)
                p = kSeam;
            canvas.set(x, y, p);
        }
}

// A jagged line from one point to another, each step nudged aside by the noise.
void crack(PixelCanvas& canvas, int x0, int y0, int x1, int y1, int salt, const Rgba& color)
{
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for(int i = 0; i <= steps; ++i) {
        const double t = steps ? double(i) / steps : 0;
        const int wobble = noise(i / 3, salt, 7) / 40 - 1;
        const int x = int(std::lround(x0 + (x1 - x0) * t)) + (std::abs(y1 - y0) > std::abs(x1 - x0) ? wobble : 0);
        const int y = int(std::lround(y0 + (y1 - y0) * t)) + (std::abs(y1 - y0) > std::abs(x1 - x0) ? 0 : wobble);
        canvas.set(x, y, color);
    }
}

} // namespace

PixelCanvas arenaGround(int variant)
{
    PixelCanvas canvas;
    // Two rows of slabs, the joint of the lower row shifted by the variant.
    const int split = 10 + variant * 4;
    slab(canvas, 0, 0, 16, 16, 300 + variant);
    slab(canvas, 16, 0, 16, 16, 310 + variant);
    slab(canvas, 0, 16, split, 16, 320 + variant);
    slab(canvas, split, 16, 32 - split, 16, 330 + variant);
    // Glints of volcanic glass.
    for(int i = 0; i < 6; ++i)
        canvas.set(noise(i, variant, 340) * 31 / 100, noise(i, variant, 341) * 31 / 100, shade(kObsidian, 1.9));
    if(variant % 2)
        crack(canvas, 3, 4 + variant, 12, 13, variant, kSeam);
    return canvas;
}

PixelCanvas arenaWall()
{
    PixelCanvas canvas;
    // The front face, in courses of rough blocks.
    for(int y = 8; y < 32; ++y)
        for(int x = 0; x < 32; ++x) {
            const int course = (y - 8) / 8;
            const int along = (x + course % 2 * 8) % 16;
            Rgba p = shade(kBasalt, 0.78 + noise(x / 2, y / 2, 350) / 600.0 - (y - 8) / 120.0);
            if((y - 8) % 8 == 7 || along == 15)
                p = kSeam;
            canvas.set(x, y, p);
        }
    // The top, lit from above, and the violet rim where it meets the face.
    for(int y = 0; y < 8; ++y)
        for(int x = 0; x < 32; ++x)
            canvas.set(x, y, shade(kBasalt, 1.2 + (noise(x, y, 351) - 50) / 600.0));
    canvas.fillRect(0, 0, 32, 1, shade(kBasalt, 1.55));
    canvas.fillRect(0, 7, 32, 1, kRune);
    canvas.fillRect(0, 8, 32, 1, shade(kRune, 0.55));
    return canvas;
}

PixelCanvas arenaDecoration(int kind)
{
    PixelCanvas canvas;
    if(kind == 0) {
        // Embers show through a crack in the floor.
        crack(canvas, 5, 9, 26, 23, 360, kEmber);
        crack(canvas, 6, 10, 25, 22, 361, kEmberCore);
        crack(canvas, 15, 16, 20, 28, 362, kEmber);
    } else if(kind == 1) {
        canvas.fillBall(12, 22, 5, 3.5, kBasalt, 0.5);
        canvas.fillBall(20, 24, 4, 3, shade(kBasalt, 0.9), 0.5);
        canvas.fillBall(17, 18, 3, 2.5, shade(kBasalt, 1.1), 0.5);
        canvas.outline(kSeam);
    } else {
        // A ring of violet runes burnt into the stone.
        for(int i = 0; i < 48; ++i) {
            const double angle = i * 2 * M_PI / 48;
            const int x = int(std::lround(16 + std::cos(angle) * 11)), y = int(std::lround(16 + std::sin(angle) * 8));
            canvas.set(x, y, i % 6 < 4 ? kRune : shade(kRune, 1.4));
        }
        for(int i = 0; i < 6; ++i) {
            const double angle = i * 2 * M_PI / 6;
            const int x = int(std::lround(16 + std::cos(angle) * 6)), y = int(std::lround(16 + std::sin(angle) * 4));
            canvas.fillRect(x - 1, y - 1, 2, 2, shade(kRune, 1.25));
        }
    }
    return canvas;
}

PixelCanvas arenaImpact(int phase)
{
    PixelCanvas canvas;
    const double radius = 3 + phase * 3.5;
    const Rgba color = mix(kEmberCore, kEmber, phase / double(kArenaImpactPhases - 1));
    if(phase == 0)
        canvas.fillBall(16, 16, 4, 4, kEmberCore, 0.2);
    for(int i = 0; i < 16; ++i) {
        const double angle = i * 2 * M_PI / 16 + phase * 0.2;
        const int x = int(std::lround(16 + std::cos(angle) * radius));
        const int y = int(std::lround(16 + std::sin(angle) * radius));
        // Sparks thin out as the ring grows.
        if(phase < 2 || i % phase == 0)
            canvas.fillRect(x - 1, y - 1, phase < 2 ? 3 : 2, phase < 2 ? 3 : 2, color);
    }
    return canvas;
}

} // namespace sampleart
