/*
 * Paints trees, bushes, rocks, flowers and wheat, each on a clear canvas of its own that is
 * returned to the caller. Work goes from back to front, since a later pixel replaces an earlier
 * one: ground shadow first, then the body, then details. Where a rim is drawn it comes last,
 * because it surrounds whatever is opaque by then, the shadow included. Scatter and texture come
 * from noise() with fixed arguments, so the same call gives the same picture each time.
 */
#include <tools/sample/natureart.h>

namespace sampleart {

namespace {

constexpr Rgba kLeaves{52, 120, 44};
constexpr Rgba kDarkLeaves{34, 84, 36};
constexpr Rgba kBark{96, 64, 38};
constexpr Rgba kRim{22, 34, 18};

// A round clump of leaves with light flecks on its upper left.
void foliage(PixelCanvas& canvas, double cx, double cy, double r, const Rgba& color, int salt)
{
    canvas.fillBall(cx, cy, r, r * 0.9, color, 0.45);
    // The number of flecks grows with the area: a radius of 17 gives 96 tries, a radius of 7 gives
    // 16.
    for(int i = 0; i < static_cast<int>(r * r / 3); ++i) {
        const int x = static_cast<int>(cx - r + noise(i, salt, 1) * 2 * r / 100);
        const int y = static_cast<int>(cy - r + noise(i, salt, 2) * 2 * r / 100);
        // The flecks are drawn from the square around the clump, so its corners are skipped while
        // still clear. Without this, loose dots would appear beside the crown and get a rim of
        // their own.
        if(canvas.at(x, y).a == 0)
            continue;
        // Lit means above the diagonal through the centre: 3 left and 1 down gives -2, which is
        // lit.
        const bool lit = x - cx + y - cy < 0;
        canvas.set(x, y, shade(color, lit ? 1.4 : 0.7));
    }
}

} // namespace

PixelCanvas tree(int variant)
{
    PixelCanvas canvas(64, 64);
    // Its shadow on the ground, then the trunk, then the crown.
    canvas.fillBall(42, 58, 16, 5, Rgba{40, 80, 34}, 0.0);
    // The trunk is 7 pixels wide and 11 from row 57 down. It is centred on column 44, inside the
    // lower right tile, the one the tree stands on.
    for(int y = 38; y < 62; ++y) {
        const int half = y > 56 ? 5 : 3;
        for(int x = 44 - half; x <= 44 + half; ++x)
            canvas.set(x, y, shade(kBark, x < 44 ? 1.25 : x > 45 ? 0.7 : 1.0));
    }
    if(variant == 0) {
        foliage(canvas, 34, 30, 17, kDarkLeaves, 10);
        foliage(canvas, 46, 22, 13, kLeaves, 11);
        foliage(canvas, 28, 18, 12, kLeaves, 12);
        foliage(canvas, 40, 36, 11, kLeaves, 13);
    } else if(variant == 2) {
        const Rgba light{104, 160, 60};
        foliage(canvas, 44, 28, 15, shade(light, 0.8), 15);
        foliage(canvas, 38, 20, 12, light, 16);
        foliage(canvas, 50, 34, 9, light, 17);
    } else {
        // A fir: stacked triangles, lit on the left.
        for(int tier = 0; tier < 4; ++tier) {
            // Each tier starts 10 rows below the last but is 16 high, so they overlap by 6 rows.
            // The last row of tier 0 reaches 7 pixels to each side, that of tier 3 reaches 15,
            // which still fits the canvas.
            const int top = 4 + tier * 10, bottom = top + 16;
            for(int y = top; y < bottom; ++y) {
                const int half = (y - top) * (8 + tier * 3) / 16;
                for(int x = 44 - half; x <= 44 + half; ++x) {
                    const double light = x < 44 ? 1.25 : 0.8;
                    canvas.set(x, y, shade(kDarkLeaves, light * (1.0 + (noise(x, y, 14) - 50) / 400.0)));
                }
            }
        }
    }
    canvas.outline(kRim);
    return canvas;
}

PixelCanvas bush()
{
    PixelCanvas canvas;
    canvas.fillBall(16, 27, 13, 4, Rgba{40, 80, 34}, 0.0);
    foliage(canvas, 11, 19, 8, kDarkLeaves, 20);
    foliage(canvas, 21, 18, 8, kLeaves, 21);
    foliage(canvas, 16, 13, 7, kLeaves, 22);
    // Red berries.
    for(int i = 0; i < 6; ++i)
        canvas.set(8 + noise(i, 0, 23) * 16 / 100, 10 + noise(i, 0, 24) * 12 / 100, Rgba{200, 40, 50});
    canvas.outline(kRim);
    return canvas;
}

PixelCanvas rock()
{
    PixelCanvas canvas;
    const Rgba stone{132, 128, 124};
    canvas.fillBall(17, 26, 13, 4, Rgba{50, 90, 44}, 0.0);
    canvas.fillBall(15, 19, 11, 9, stone, 0.5);
    canvas.fillBall(23, 22, 6, 5, shade(stone, 0.9), 0.5);
    canvas.line(10, 16, 15, 21, shade(stone, 0.6));
    canvas.line(15, 21, 14, 25, shade(stone, 0.6));
    canvas.outline(Rgba{40, 38, 36});
    return canvas;
}

PixelCanvas flowers()
{
    PixelCanvas canvas;
    const Rgba petals[] = {{236, 70, 80}, {250, 220, 80}, {240, 240, 250}, {170, 110, 230}};
    for(int i = 0; i < 7; ++i) {
        // Blossoms fall in columns 4 to 27 and rows 6 to 27, so the stem, 4 rows further down,
        // ends on row 31 at the latest.
        const int x = 4 + noise(i, 1, 30) * 24 / 100, y = 6 + noise(i, 1, 31) * 22 / 100;
        canvas.line(x, y + 1, x, y + 4, Rgba{40, 100, 36});
        const Rgba petal = petals[i % 4];
        canvas.set(x - 1, y, petal);
        canvas.set(x + 1, y, shade(petal, 0.8));
        canvas.set(x, y - 1, shade(petal, 1.2));
        canvas.set(x, y + 1, shade(petal, 0.7));
        canvas.set(x, y, Rgba{250, 200, 40});
    }
    return canvas;
}

PixelCanvas wheat()
{
    PixelCanvas canvas;
    const Rgba straw{206, 170, 74};
    for(int i = 0; i < 9; ++i) {
        const int x = 2 + i * 3 + noise(i, 2, 40) % 2;
        const int top = 4 + noise(i, 2, 41) * 6 / 100;
        // Stalks stop at row 30 to leave the bottom row for the rim. The stalk begins on the ear's
        // last row, which is then painted over it.
        canvas.line(x, top + 5, x, 30, shade(straw, 0.75));
        // The ear: a lit and a shaded side.
        for(int y = top; y < top + 6; ++y) {
            canvas.set(x, y, shade(straw, 1.2));
            canvas.set(x + 1, y, shade(straw, 0.9));
        }
    }
    canvas.outline(Rgba{90, 66, 26});
    return canvas;
}

} // namespace sampleart
