#include <tools/sample/creatureart.h>

#include <cmath>

#include <tools/sample/sampleworld.h>

namespace sampleart {

namespace {

using namespace sampleworld;

// The template's mask colours: the client tints what each covers with one outfit colour.
constexpr Rgba kHeadMask{255, 255, 0};
constexpr Rgba kBodyMask{255, 0, 0};
constexpr Rgba kLegsMask{0, 255, 0};
constexpr Rgba kFeetMask{0, 0, 255};
constexpr Rgba kSkin{232, 184, 144};
constexpr Rgba kRim{30, 24, 22};
constexpr Rgba kSteel{190, 196, 210};
// The facings in the order the appearances hold them.
enum Facing { kNorth, kEast, kSouth, kWest };

// A figure's base picture and its template mask, painted part by part. Tinted parts are grey
// in the base, lit from the upper left, so the outfit colour keeps the shading.
struct Figure
{
    PixelCanvas base;
    PixelCanvas mask;

    void tinted(int x, int y, int w, int h, const Rgba& maskColor)
    {
        for(int j = y; j < y + h; ++j) {
            for(int i = x; i < x + w; ++i) {
                const double across = w > 1 ? static_cast<double>(i - x) / (w - 1) : 0.5;
                const double down = h > 1 ? static_cast<double>(j - y) / (h - 1) : 0.5;
                const double light = 1.0 - across * 0.35 - down * 0.15;
                const uint8_t grey = static_cast<uint8_t>(std::lround(250 * light));
                base.set(i, j, Rgba{grey, grey, grey});
                mask.set(i, j, maskColor);
            }
        }
    }
    void clear(int x, int y)
    {
        base.set(x, y, Rgba{0, 0, 0, 0});
        mask.set(x, y, Rgba{0, 0, 0, 0});
    }
    void plain(int x, int y, int w, int h, const Rgba& color)
    {
        for(int j = y; j < y + h; ++j)
            for(int i = x; i < x + w; ++i) {
                base.set(i, j, shade(color, i - x < w / 2 ? 1.1 : 0.85));
                mask.set(i, j, Rgba{0, 0, 0, 0});
            }
    }
};

// A person: feet at the bottom, the middle at x 22, as the look's displacement of 8 pixels
// sets it on its tile.
Figure person(uint16_t look, int facing, int phase)
{
    Figure f;
    const bool side = facing == kEast || facing == kWest;
    const int dir = facing == kWest ? -1 : 1;
    const int cx = 22;
    // Legs and feet: a step moves one foot ahead (down the picture, or along it seen from the side).
    const int stride = phase == 0 ? 0 : phase == 1 ? 1 : -1;
    if(side) {
        f.tinted(cx - 3 + stride * 2 * dir, 23, 4, 6, kLegsMask);
        f.tinted(cx - 1 - stride * 2 * dir, 23, 4, 6, kLegsMask);
        f.tinted(cx - 3 + stride * 2 * dir + (dir > 0 ? 1 : -1), 29, 5, 3, kFeetMask);
        f.tinted(cx - 1 - stride * 2 * dir + (dir > 0 ? 1 : -1), 29, 5, 3, kFeetMask);
    } else {
        f.tinted(cx - 5, 23, 4, 6 + (stride > 0 ? 0 : stride < 0 ? -1 : 0), kLegsMask);
        f.tinted(cx + 1, 23, 4, 6 + (stride < 0 ? 0 : stride > 0 ? -1 : 0), kLegsMask);
        f.tinted(cx - 6, stride < 0 ? 28 : 29, 5, 3, kFeetMask);
        f.tinted(cx + 1, stride > 0 ? 28 : 29, 5, 3, kFeetMask);
    }
    // Body and arms; the arms swing against the legs.
    const int torsoW = side ? 8 : 12;
    f.tinted(cx - torsoW / 2, 13, torsoW, 11, kBodyMask);
    if(side) {
        f.tinted(cx - 1 - stride * dir, 14, 3, 8, kBodyMask);
        f.plain(cx - 1 - stride * dir, 22, 3, 2, kSkin);
    } else {
        f.tinted(cx - 8, 14 + stride, 3, 8, kBodyMask);
        f.tinted(cx + 5, 14 - stride, 3, 8, kBodyMask);
        f.plain(cx - 8, 22 + stride, 3, 2, kSkin);
        f.plain(cx + 5, 22 - stride, 3, 2, kSkin);
    }
    // A belt.
    f.plain(cx - torsoW / 2, 21, torsoW, 1, Rgba{70, 46, 26});
    // The head: the face in skin, the hair (or hat) tinted.
    f.plain(cx - 4, 4, 9, 9, kSkin);
    if(facing == kNorth) {
        f.tinted(cx - 4, 3, 9, 9, kHeadMask);
    } else {
        f.tinted(cx - 4, 3, 9, 3, kHeadMask);
        if(side) {
            f.tinted(dir > 0 ? cx - 4 : cx + 2, 5, 3, 5, kHeadMask);
            f.plain(cx + dir * 2, 7, 1, 2, kRim);
        } else {
            f.tinted(cx - 4, 5, 1, 4, kHeadMask);
            f.tinted(cx + 4, 5, 1, 4, kHeadMask);
            f.plain(cx - 2, 7, 1, 2, kRim);
            f.plain(cx + 2, 7, 1, 2, kRim);
            f.plain(cx - 1, 10, 3, 1, shade(kSkin, 0.75));
        }
    }
    // The head's corners cut, so that it reads round rather than as a box.
    for(const int x : {cx - 4, cx + 4})
        for(const int y : {3, 12})
            f.clear(x, y);
    if(look == kHeroLookType && facing != kNorth) {
        // A sword at the hero's side.
        const int sx = side ? cx - dir * 3 : cx + 9;
        f.plain(sx, 12, 1, 12, kSteel);
        f.plain(sx - 1, 20, 3, 1, Rgba{150, 110, 40});
    } else if(look == kVillagerLookType) {
        // A straw hat's brim.
        f.tinted(cx - 7, 4, 15, 2, kHeadMask);
    }
    f.base.outline(kRim);
    return f;
}

// A round slime that squashes and stretches as it moves, its eyes toward where it faces.
PixelCanvas slime(int facing, int phase)
{
    PixelCanvas canvas;
    const Rgba body{120, 70, 170};
    const double squash = phase == 1 ? 1.5 : phase == 2 ? -1.0 : 0.0;
    canvas.fillBall(22, 31 - 8 + squash * 0.5, 9 + squash, 8 - squash * 0.7, body, 0.5);
    canvas.set(18, 19, Rgba{220, 200, 250});
    canvas.set(19, 18, Rgba{220, 200, 250});
    if(facing != kNorth) {
        const int shift = facing == kEast ? 3 : facing == kWest ? -3 : 0;
        for(int eye : {-3, 3}) {
            canvas.fillRect(22 + eye + shift - 1, 21, 2, 3, Rgba{250, 250, 250});
            canvas.set(22 + eye + shift, 22, Rgba{20, 10, 30});
        }
    }
    canvas.outline(Rgba{40, 16, 60});
    return canvas;
}

} // namespace

int outfitLayers(uint16_t look)
{
    return look == kMonsterLookType ? 1 : 2;
}

PixelCanvas outfit(uint16_t look, int layer, int facing, int phase)
{
    if(look == kMonsterLookType)
        return slime(facing, phase);
    Figure figure = person(look, facing, phase);
    return layer == 0 ? figure.base : figure.mask;
}

PixelCanvas sparkle(int phase)
{
    PixelCanvas canvas;
    const Rgba glow{255, 240, 150};
    const int r = 3 + phase * 3;
    for(int i = -r; i <= r; ++i) {
        const double fade = 1.0 - std::abs(i) / static_cast<double>(r + 1);
        canvas.set(16 + i, 16, shade(glow, 0.6 + fade * 0.4));
        canvas.set(16, 16 + i, shade(glow, 0.6 + fade * 0.4));
        if(std::abs(i) <= r / 2) {
            canvas.set(16 + i, 16 + i, shade(glow, 0.8));
            canvas.set(16 + i, 16 - i, shade(glow, 0.8));
        }
    }
    canvas.fillBall(16.5, 16.5, 2.5 - phase * 0.4, 2.5 - phase * 0.4, Rgba{255, 255, 255}, 0.0);
    return canvas;
}

PixelCanvas arrow(int dx, int dy)
{
    PixelCanvas canvas;
    if(dx == 0 && dy == 0)
        return canvas;
    const double length = std::sqrt(double(dx * dx + dy * dy));
    const double ux = dx / length, uy = dy / length;
    // Shaft from tail to tip, the fletching at the tail, the head at the tip.
    for(int i = -9; i <= 9; ++i)
        canvas.set(static_cast<int>(std::lround(16 + ux * i)), static_cast<int>(std::lround(16 + uy * i)),
                   Rgba{150, 104, 56});
    for(int i = 9; i <= 12; ++i)
        for(int w = -(12 - i); w <= 12 - i; ++w)
            canvas.set(static_cast<int>(std::lround(16 + ux * i - uy * w)),
                       static_cast<int>(std::lround(16 + uy * i + ux * w)), kSteel);
    for(int w : {-2, -1, 1, 2})
        canvas.set(static_cast<int>(std::lround(16 - ux * 9 - uy * w)),
                   static_cast<int>(std::lround(16 - uy * 9 + ux * w)), Rgba{230, 230, 230});
    return canvas;
}

} // namespace sampleart
