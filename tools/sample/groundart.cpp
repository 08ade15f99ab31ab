/*
 * Paints 32 by 32 ground tiles, animated water and the ragged borders between grounds. An id
 * selects a painter, and the variant feeds the noise salts and pattern offsets so that tiles of
 * one ground differ. Some painters start from a speckled base and add or tint details on it, while
 * others work out each pixel's colour directly. Borders paint only a strip along one side and
 * leave the remaining pixels untouched. No state is kept between calls; the painters share just
 * the base colours and the noise.
 */
#include <tools/sample/groundart.h>

#include <cmath>

#include <tools/sample/sampleworld.h>

namespace sampleart {

namespace {

using namespace sampleworld;

constexpr Rgba kGrass{74, 142, 58};
constexpr Rgba kDirt{146, 108, 66};
constexpr Rgba kSand{214, 192, 132};
constexpr Rgba kWood{150, 98, 54};
constexpr Rgba kStone{112, 110, 116};
constexpr Rgba kSoil{104, 70, 42};
constexpr Rgba kRoof{168, 64, 48};
constexpr Rgba kWater{44, 96, 178};

// Speckles of lighter and darker shades over a base colour.
PixelCanvas speckled(const Rgba& base, int salt, int spread)
{
    PixelCanvas canvas;
    for(int y = 0; y < 32; ++y) {
        for(int x = 0; x < 32; ++x) {
            const int n = noise(x, y, salt);
            // Noise 50 leaves the base colour unchanged. With a spread of 14, noise 100 gives a
            // factor of 1.14, and a spread of 0 gives one flat colour.
            canvas.set(x, y, shade(base, 1.0 + (n - 50) * spread / 5000.0));
        }
    }
    return canvas;
}

PixelCanvas grass(int variant)
{
    PixelCanvas canvas = speckled(kGrass, variant, 14);
    // Blades: a light tip over a dark root.
    for(int i = 0; i < 38; ++i) {
        // Scales noise to a position that leaves room for the root below: noise 99 gives x 31 and
        // y 30, with the root on row 31.
        const int x = noise(i, variant, 11) * 32 / 100, y = noise(i, variant, 12) * 30 / 100 + 1;
        canvas.set(x, y, shade(kGrass, 1.35));
        canvas.set(x, y + 1, shade(kGrass, 0.72));
    }
    return canvas;
}

PixelCanvas dirt(int variant)
{
    // The grounds built on speckles add different offsets to the variant, so that their noise
    // patterns do not match.
    PixelCanvas canvas = speckled(kDirt, 100 + variant, 18);
    for(int i = 0; i < 7; ++i) {
        // Scaling by 31 rather than 32 leaves room for a stone of 2 by 2 pixels: noise 99 gives
        // 30, and 30 + 1 is the last pixel. Its upper left is lightest.
        const int x = noise(i, variant, 21) * 31 / 100, y = noise(i, variant, 22) * 31 / 100;
        canvas.set(x, y, shade(kDirt, 1.4));
        canvas.set(x + 1, y, shade(kDirt, 1.15));
        canvas.set(x, y + 1, shade(kDirt, 0.65));
        canvas.set(x + 1, y + 1, shade(kDirt, 0.75));
    }
    return canvas;
}

PixelCanvas sand(int variant)
{
    PixelCanvas canvas = speckled(kSand, 200 + variant, 10);
    // Ripples are dashes of 6 pixels with gaps of 5, in rows 9 apart. The rounded sine bends them
    // by at most one pixel up or down, and the variant shifts both the dashes and the rows.
    for(int y = 4 + variant % 3; y < 32; y += 9)
        for(int x = 0; x < 32; ++x)
            if((x + variant) % 11 < 6)
                canvas.tint(x, y + static_cast<int>(std::lround(std::sin((x + variant) * 0.6))), 0.88);
    return canvas;
}

// Planks running east to west, eight pixels wide, each with its own shade and a seam.
PixelCanvas planks(int variant)
{
    PixelCanvas canvas;
    for(int y = 0; y < 32; ++y) {
        const int plank = y / 8;
        const double tone = 0.9 + noise(plank, variant, 31) / 500.0;
        // Each plank has one seam, moved along by the variant and wrapped at the tile's width:
        // noise 50 with variant 4 gives 16 + 20 = 36, so x 4.
        const int seam = (noise(plank, variant, 32) * 32 / 100 + variant * 5) % 32;
        for(int x = 0; x < 32; ++x) {
            // Dividing x by 3 stretches the noise along the plank like grain.
            Rgba p = shade(kWood, tone + (noise(x / 3, y, 33) - 50) / 900.0);
            // Gaps and seams are tested before the lit top row, so a seam runs unbroken through
            // the plank's full height.
            if(y % 8 == 7 || x == seam)
                p = shade(kWood, 0.6);
            else if(y % 8 == 0)
                p = shade(kWood, tone * 1.18);
            canvas.set(x, y, p);
        }
    }
    return canvas;
}

// Flagstones in two offset rows, each lit at the top and left.
PixelCanvas flagstones(const Rgba& base, int variant)
{
    PixelCanvas canvas;
    for(int y = 0; y < 32; ++y) {
        const int row = y / 16, top = y % 16;
        // The variant decides which row is shifted. For variant 0 the upper row has joints at x 15
        // and 31, the lower one at x 7 and 23.
        const int shift = (row + variant) % 2 * 8;
        for(int x = 0; x < 32; ++x) {
            const int left = (x + shift) % 16;
            const double tone = 0.85 + noise((x + shift) / 16, row, 40 + variant) / 400.0;
            Rgba p = shade(base, tone + (noise(x, y, 41 + variant) - 50) / 700.0);
            if(top == 15 || left == 15)
                p = shade(base, 0.5);
            else if(top == 0 || left == 0)
                p = shade(base, tone * 1.25);
            canvas.set(x, y, p);
        }
    }
    return canvas;
}

// Furrows running north to south.
PixelCanvas soil(int variant)
{
    PixelCanvas canvas = speckled(kSoil, 300 + variant, 14);
    for(int y = 0; y < 32; ++y) {
        for(int x = 0; x < 32; ++x) {
            // A furrow is 8 pixels wide, so four fit the tile exactly and the pattern carries on
            // into the next one. Column 0 is the deepest and column 4 the ridge.
            const int f = x % 8;
            if(f == 0)
                canvas.tint(x, y, 0.6);
            else if(f == 1 || f == 7)
                canvas.tint(x, y, 0.8);
            else if(f == 4)
                canvas.tint(x, y, 1.2);
        }
    }
    return canvas;
}

// Roof tiles in overlapping rows, each row darker at its lower lip.
PixelCanvas roof(int variant)
{
    PixelCanvas canvas;
    for(int y = 0; y < 32; ++y) {
        // Rows are 6 pixels high, so the sixth shows only its top two pixels at the bottom of the
        // tile.
        const int row = y / 6, in = y % 6;
        const int shift = row % 2 * 4;
        for(int x = 0; x < 32; ++x) {
            const double tone = 0.9 + noise((x + shift) / 8, row, 50 + variant) / 600.0;
            // The factor falls from 1.15 on a row's first line to 0.87 on its fifth; the sixth is
            // the dark lip.
            Rgba p = shade(kRoof, tone * (1.15 - in * 0.07));
            if(in == 5 || (x + shift) % 8 == 0)
                p = shade(kRoof, 0.55);
            canvas.set(x, y, p);
        }
    }
    return canvas;
}

} // namespace

PixelCanvas ground(uint16_t id, int variant)
{
    switch(id) {
    case kGrassId: return grass(variant);
    case kDirtId: return dirt(variant);
    case kSandId: return sand(variant);
    case kWoodFloorId: return planks(variant);
    case kStoneFloorId: return flagstones(kStone, variant);
    case kSoilId: return soil(variant);
    case kRoofId: return roof(variant);
    // An id not listed here gives a flat magenta tile that is easy to spot.
    default: return speckled({255, 0, 255}, 0, 0);
    }
}

PixelCanvas water(int variant, int phase)
{
    PixelCanvas canvas;
    // Two sine waves are added, each turned by a quarter per phase, so phase 4 would equal phase 0
    // and the animation loops. The variant shifts only the first wave.
    for(int y = 0; y < 32; ++y) {
        for(int x = 0; x < 32; ++x) {
            // Waves move east a quarter turn each phase; the tiles join across their edges.
            const double wave = std::sin((x + y * 0.5) * (2 * M_PI / 16) + phase * M_PI / 2 + variant * 0.5) +
                                std::sin((y - x * 0.25) * (2 * M_PI / 32) - phase * M_PI / 2);
            Rgba p = shade(kWater, 1.0 + wave * 0.1 + (noise(x, y, 60 + variant) - 50) / 1200.0);
            // The sum can reach 2, so only spots where both waves are near their peaks become pale
            // crests.
            if(wave > 1.55)
                p = mix(p, Rgba{200, 226, 250}, 0.6);
            canvas.set(x, y, p);
        }
    }
    return canvas;
}

PixelCanvas edge(uint16_t id)
{
    // Relies on the ids' order: the shore ids follow the grass edges, and each group runs north,
    // east, south, west without gaps. The difference below is then a side from 0 to 3.
    const bool shore = id >= kShoreNorthId;
    const int side = id - (shore ? kShoreNorthId : kGrassEdgeNorthId); // north, east, south, west
    const Rgba base = shore ? kSand : kGrass;
    PixelCanvas canvas;
    for(int along = 0; along < 32; ++along) {
        // A ragged edge 3 to 7 pixels deep.
        const int depth = 3 + (noise(along / 3, side, shore ? 70 : 71) * 5) / 100;
        for(int in = 0; in <= depth; ++in) {
            // Turns the distance from the border into a pixel for the side: on the east side,
            // along 10 and in 2 give (29, 10).
            const int x = side == 1 ? 31 - in : side == 3 ? in : along;
            const int y = side == 0 ? in : side == 2 ? 31 - in : along;
            Rgba p = shade(base, 1.0 + (noise(x, y, 72) - 50) / 600.0);
            if(in == depth)
                p = shore ? Rgba{236, 236, 220} : shade(base, 0.65); // foam, or the shadow of the turf
            canvas.set(x, y, p);
        }
    }
    return canvas;
}

} // namespace sampleart
