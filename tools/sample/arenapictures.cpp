/*
 * Paints small images in code and collects them as pairs of file path and picture. The list
 * builder first checks that the font face loads, then calls one painter per picture, and the
 * writer hands the finished list on to be saved. Most painters take a side length or a colour and
 * work in fractions of that side, so one shape serves several sizes. Within a painter the order of
 * calls is the stacking order: dark silhouettes go down first and smaller coloured shapes on top,
 * which leaves a dark rim. Lettered pictures share one cache of text painters.
 */
#include <tools/sample/arenapictures.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <tools/sample/textpainter.h>

namespace arenapictures {

using sampleart::Rgba;
using sampleart::RgbaImage;
using sampleart::shade;
using sampleart::TextPainter;

namespace {

// The arena's palette.
constexpr Rgba kGold{206, 170, 98};
constexpr Rgba kHighlight{240, 214, 150};
constexpr Rgba kMuted{166, 160, 178};
constexpr Rgba kViolet{176, 148, 230};
constexpr Rgba kDeepViolet{124, 92, 182};
constexpr Rgba kGreen{128, 206, 136};
constexpr Rgba kRed{226, 104, 90};
constexpr Rgba kOrange{236, 184, 96};
constexpr Rgba kBlue{132, 178, 240};
constexpr Rgba kAmber{255, 186, 80};
constexpr Rgba kInk{14, 12, 18};
constexpr Rgba kPanel{24, 22, 32, 238};

// The colour is taken by value, so the palette constant passed in stays as it is.
Rgba withAlpha(Rgba color, uint8_t alpha)
{
    color.a = alpha;
    return color;
}

// The power-ups by their file word, with their colour and the sign on their icon (a letter
// where the face lacks the sign).
struct Power
{
    const char* word;
    Rgba color;
    std::u32string sign;
    char32_t fallback;
};

// The word becomes part of the file names, so changing one renames four pictures. The order here
// only sets the order of the output.
const Power kPowers[] = {
    {"shield", kBlue, U"\u25C6", U'S'},        {"hp", kRed, U"\u2665", U'H'},
    {"multi", kViolet, U"\u00D73", U'M'},      {"speed", kOrange, U"\u00BB", U'F'},
    {"ricochet", kHighlight, U"\u21BA", U'R'}, {"swift", kAmber, U"\u03DF", U'Z'},
    {"mystery", kViolet, U"?", U'?'},          {"double", kGold, U"\u00D72", U'D'},
};

// The letters used for the pictures, one painter a size.
class Letters
{
public:
    // Only the path is put together here. The face is first used when at() makes a painter, so
    // pictures() asks for one and checks its error before drawing.
    explicit Letters(const std::string& faceDirectory) : m_face(faceDirectory + "/DejaVuSans-Bold.ttf") {}

    // Returns the painter for this size, making it on first use. Each painter sits on the heap
    // behind a unique_ptr, so a reference handed out earlier stays valid when the vector grows and
    // moves its entries.
    const TextPainter& at(int pixelSize)
    {
        for(const auto& painter : m_painters)
            if(painter.first == pixelSize)
                return *painter.second;
        m_painters.emplace_back(pixelSize, std::make_unique<TextPainter>(m_face, pixelSize));
        return *m_painters.back().second;
    }
    // One missing glyph replaces the whole sign, not just that character: if the face lacks the
    // multiplication sign, the sign of "multi" becomes "M", not "M3".
    std::u32string sign(const std::u32string& wanted, char32_t fallback, int pixelSize)
    {
        for(char32_t c : wanted)
            if(!at(pixelSize).hasGlyph(c))
                return std::u32string(1, fallback);
        return wanted;
    }

private:
    std::string m_face;
    std::vector<std::pair<int, std::unique_ptr<TextPainter>>> m_painters;
};

// Integer division puts an odd spare pixel at the right or bottom: a part 19 wide in an image 32
// wide starts at 6, leaving 6 on its left and 7 on its right.
void centre(RgbaImage& image, const RgbaImage& part)
{
    image.draw(part, (image.width() - part.width()) / 2, (image.height() - part.height()) / 2);
}

// Two discs form the lobes and a triangle the point. The disc centres lie 0.95 r either side of
// cx, so the lobes overlap slightly and leave no gap. The shape is about 1.05 times size wide,
// from 0.39 size above cy to 0.48 below it.
void heart(RgbaImage& image, double cx, double cy, double size, const Rgba& color)
{
    const double r = size * 0.27;
    image.fillDisc(cx - r * 0.95, cy - size * 0.12, r, color);
    image.fillDisc(cx + r * 0.95, cy - size * 0.12, r, color);
    image.fillPolygon(
        {{cx - size * 0.5, cy - size * 0.05}, {cx + size * 0.5, cy - size * 0.05}, {cx, cy + size * 0.48}}, color);
}

// Here x and y are the upper left corner of the box, not the centre as for the heart. The sides
// run straight down to 45% of the height, then close to a point.
void shield(RgbaImage& image, double x, double y, double w, double h, const Rgba& color)
{
    image.fillPolygon({{x, y + h * 0.1},
                       {x + w / 2, y},
                       {x + w, y + h * 0.1},
                       {x + w, y + h * 0.45},
                       {x + w / 2, y + h},
                       {x, y + h * 0.45}},
                      color);
}

RgbaImage swords(int s)
{
    RgbaImage image(s, s);
    const Rgba steel{214, 218, 228};
    // The second pass mirrors the first from left to right, and its sword lies over the first
    // where they cross.
    for(int side = 0; side < 2; ++side) {
        const double from = side ? 0.8 : 0.2, to = side ? 0.2 : 0.8;
        image.line(from * s, 0.2 * s, to * s, 0.8 * s, 0.16 * s, kInk);
        image.line(from * s, 0.2 * s, to * s, 0.8 * s, 0.09 * s, steel);
        // The guard across the blade near the grip, and the pommel.
        const double gx = (from + (to - from) * 0.72) * s, gy = (0.2 + 0.6 * 0.72) * s;
        // The guard's direction flips with the side to stay at right angles to the blade: side 0
        // runs along (0.6, 0.6) with its guard along (-0.09, 0.09), which gives a dot product of
        // 0.
        const double dx = (side ? 0.09 : -0.09) * s, dy = 0.09 * s;
        image.line(gx - dx, gy - dy, gx + dx, gy + dy, 0.08 * s, kGold);
        image.fillDisc(to * s, 0.8 * s, 0.07 * s, kGold);
    }
    return image;
}

RgbaImage crown(int s)
{
    RgbaImage image(s, s);
    const auto p = [s](double x, double y) { return std::pair<double, double>{x * s, y * s}; };
    const std::vector<std::pair<double, double>> outline = {p(0.16, 0.76), p(0.12, 0.3), p(0.34, 0.5), p(0.5, 0.2),
                                                            p(0.66, 0.5),  p(0.88, 0.3), p(0.84, 0.76)};
    // The ink outline uses the same seven corners as the gold shape, pushed outwards. Move a
    // corner in both lists or the rim becomes uneven.
    image.fillPolygon(outline, kInk);
    image.fillPolygon(
        {p(0.2, 0.72), p(0.17, 0.38), p(0.35, 0.56), p(0.5, 0.29), p(0.65, 0.56), p(0.83, 0.38), p(0.8, 0.72)}, kGold);
    image.fillRoundRect(0.2 * s, 0.62 * s, 0.6 * s, 0.1 * s, 0.03 * s, kHighlight);
    // The jewels sit on the three tips of the ink outline, so their positions must follow it.
    // Comparing x with 0.5 is exact because both are the same literal.
    for(double x : {0.12, 0.5, 0.88})
        image.fillDisc(x * s, (x == 0.5 ? 0.2 : 0.3) * s, 0.06 * s, kRed);
    return image;
}

RgbaImage skull(int s)
{
    RgbaImage image(s, s);
    const Rgba bone{232, 226, 208};
    // Both ink shapes come before both bone shapes. The jaw's ink starts at 0.56 and the bone of
    // the head reaches down to 0.72, so drawing the jaw's ink later would cut a dark band across
    // the face.
    image.fillDisc(0.5 * s, 0.44 * s, 0.32 * s, kInk);
    image.fillRoundRect(0.32 * s, 0.56 * s, 0.36 * s, 0.26 * s, 0.06 * s, kInk);
    image.fillDisc(0.5 * s, 0.44 * s, 0.28 * s, bone);
    image.fillRoundRect(0.35 * s, 0.58 * s, 0.3 * s, 0.2 * s, 0.05 * s, bone);
    image.fillDisc(0.39 * s, 0.46 * s, 0.08 * s, kInk);
    image.fillDisc(0.61 * s, 0.46 * s, 0.08 * s, kInk);
    image.fillPolygon({{0.5 * s, 0.55 * s}, {0.46 * s, 0.63 * s}, {0.54 * s, 0.63 * s}}, kInk);
    for(double x : {0.42, 0.5, 0.58})
        image.line(x * s, 0.7 * s, x * s, 0.78 * s, 0.03 * s, kInk);
    return image;
}

// A power-up's badge: its sign in its colour on a dark disc with a rim of that colour.
RgbaImage powerIcon(const Power& power, int s, Letters& letters)
{
    RgbaImage image(s, s);
    image.fillDisc(s / 2.0, s / 2.0, s * 0.47, shade(power.color, 0.6));
    image.fillDisc(s / 2.0, s / 2.0, s * 0.4, kPanel);
    // Multiplying before dividing keeps the integer result exact: 18 for a 32 pixel icon and 36
    // for a 64 pixel one.
    const int size = s * 9 / 16;
    centre(image, letters.at(size).render(letters.sign(power.sign, power.fallback, size), power.color, 1));
    return image;
}

RgbaImage slot(const Rgba& color)
{
    RgbaImage image(32, 32);
    image.fillRoundRect(0, 0, 32, 32, 6, withAlpha(shade(color, 0.8), 230));
    image.fillRoundRect(2, 2, 28, 28, 5, kPanel);
    return image;
}

RgbaImage glow(int s, const Rgba& color)
{
    RgbaImage image(s, s);
    image.glow(s / 2.0, s / 2.0, s / 2.0, color);
    return image;
}

// A nine-slice panel: a gold rim round a dark, nearly opaque face.
RgbaImage panel(int s, double radius, const Rgba& rim, const Rgba& face)
{
    RgbaImage image(s, s);
    image.fillRoundRect(0, 0, s, s, radius, rim);
    // The face is inset by 1.5 on each side and its radius shrinks by the same amount, so the rim
    // keeps its width round the corners. The radius must not be below 1.5; the smallest passed
    // here is 3.
    image.fillRoundRect(1.5, 1.5, s - 3, s - 3, radius - 1.5, face);
    return image;
}

RgbaImage backdrop()
{
    RgbaImage image(64, 64);
    image.fillRoundRect(0, 0, 64, 64, 0, Rgba{17, 16, 22});
    // A radius of 46 just passes the distance from the centre to a corner, 32 times the root of 2
    // or about 45.3, so the glow spans the whole square.
    image.glow(32, 32, 46, Rgba{44, 36, 62, 200});
    return image;
}

// A thin gold line across, fading out at both ends.
RgbaImage headerRule()
{
    RgbaImage image(64, 14);
    for(int x = 0; x < 64; ++x) {
        // Distances are taken from pixel centres, so both ends match: x = 0 and x = 63 each give
        // 0.5 / 22, about 0.02. Columns 22 to 41 are at full strength.
        const double fade = std::min({1.0, (x + 0.5) / 22.0, (63.5 - x) / 22.0});
        image.blend(x, 6, kGold, fade);
        image.blend(x, 7, shade(kGold, 0.7), fade);
        image.blend(x, 8, Rgba{0, 0, 0, 120}, fade);
    }
    return image;
}

// Normal, hovered and pressed, 36 pixels each, stacked; the faces are flat inside the rim so
// they stretch to any size.
RgbaImage button(const Rgba& color)
{
    // The height is three bands of 36, so a change to the band height must also be made in the 36s
    // below and in whatever cuts the image up.
    RgbaImage image(48, 108);
    for(int band = 0; band < 3; ++band) {
        const Rgba face = band == 1 ? shade(color, 1.18) : band == 2 ? shade(color, 0.8) : color;
        const double top = band * 36;
        image.fillRoundRect(0, top, 48, 36, 5, shade(face, 0.45));
        image.fillRoundRect(1, top + 1, 46, 34, 4, face);
        // The upper strip is lighter than the face, except in the pressed band, where it is
        // darker: 0.8 times 0.9, or 0.72 of the base colour, so the button looks sunk.
        image.fillRoundRect(4, top + 2, 40, 2, 1, shade(face, band == 2 ? 0.9 : 1.3));
        image.fillRoundRect(4, top + 32, 40, 2, 1, shade(face, 0.7));
    }
    return image;
}

RgbaImage bar(const Rgba& color, int w, int h)
{
    RgbaImage image(w, h);
    image.fillRoundRect(0, 0, w, h, 2, shade(color, 0.7));
    // The face leaves one row of the darker colour above and below, so a bar 6 high has 4 rows of
    // face. The height must be more than 2.
    image.fillRoundRect(0, 1, w, h - 2, 1.5, color);
    image.fillRoundRect(1, 1, w - 2, 1, 0.5, shade(color, 1.3));
    return image;
}

RgbaImage vignette()
{
    RgbaImage image(64, 64);
    for(int y = 0; y < 64; ++y)
        for(int x = 0; x < 64; ++x) {
            // The middle stays clear up to 0.4 of 45, or 18 pixels. Halfway along an edge d is
            // 0.7, so t is 0.5 and the strength 0.25; in a corner d is 0.99 and the strength about
            // 0.97. Squaring t softens the inner border.
            const double d = std::hypot(x - 31.5, y - 31.5) / 45.0;
            const double t = std::clamp((d - 0.4) / 0.6, 0.0, 1.0);
            image.blend(x, y, Rgba{0, 0, 0, 160}, t * t);
        }
    return image;
}

RgbaImage shadow()
{
    RgbaImage image(32, 16);
    for(int y = 0; y < 16; ++y)
        for(int x = 0; x < 32; ++x) {
            // Dividing by 16 and 8 turns the ellipse into a unit circle. Doubling t and capping it
            // at 1 keeps the inner half at full strength and fades the outer half. In the corners
            // t is negative, so those pixels are skipped.
            const double t = 1 - std::hypot((x - 15.5) / 16, (y - 7.5) / 8);
            if(t > 0)
                image.blend(x, y, Rgba{0, 0, 0, 130}, std::min(1.0, t * 2));
        }
    return image;
}

RgbaImage ringPicture()
{
    RgbaImage image(64, 64);
    // The soft glow goes down first so that the sharp ring lies on top of it.
    image.glow(32, 32, 32, Rgba{130, 190, 255, 70});
    image.ring(32, 32, 28, 3, Rgba{200, 230, 255, 230});
    return image;
}

RgbaImage haste(int s, const Rgba& color)
{
    RgbaImage image(s, s);
    // Each y is the peak of a chevron pointing up, its arms ending 0.2 lower. Both ink strokes
    // come before both coloured ones, or the right arm's ink would cover the coloured left arm at
    // the peak.
    for(double y : {0.3, 0.58}) {
        image.line(0.2 * s, (y + 0.2) * s, 0.5 * s, y * s, 0.16 * s, kInk);
        image.line(0.5 * s, y * s, 0.8 * s, (y + 0.2) * s, 0.16 * s, kInk);
        image.line(0.2 * s, (y + 0.2) * s, 0.5 * s, y * s, 0.09 * s, color);
        image.line(0.5 * s, y * s, 0.8 * s, (y + 0.2) * s, 0.09 * s, color);
    }
    return image;
}

RgbaImage shieldIcon(int s, const Rgba& color)
{
    RgbaImage image(s, s);
    shield(image, 0.14 * s, 0.08 * s, 0.72 * s, 0.84 * s, kInk);
    shield(image, 0.2 * s, 0.14 * s, 0.6 * s, 0.7 * s, color);
    // A lighter sliver left of the middle, from 0.32 to 0.5 of the width, reads as a shine.
    shield(image, 0.32 * s, 0.24 * s, 0.18 * s, 0.4 * s, shade(color, 1.3));
    return image;
}

RgbaImage heartIcon(int s, const Rgba& color)
{
    RgbaImage image(s, s);
    // At 0.95 the ink heart is almost exactly as wide as the image, 16.0 pixels for s = 16, so a
    // larger factor would clip the lobes.
    heart(image, s / 2.0, s / 2.0 + 0.5, s * 0.95, kInk);
    heart(image, s / 2.0, s / 2.0 + 0.5, s * 0.78, color);
    return image;
}

// An ability's button picture: its sign on a dark square with a rim of its colour.
RgbaImage ability(const Rgba& color, const std::u32string& sign, char32_t fallback, Letters& letters)
{
    RgbaImage image(48, 48);
    image.fillRoundRect(0, 0, 48, 48, 8, shade(color, 0.7));
    image.fillRoundRect(2.5, 2.5, 43, 43, 6, Rgba{30, 26, 40});
    image.glow(24, 24, 22, withAlpha(color, 90));
    centre(image, letters.at(26).render(letters.sign(sign, fallback, 26), color, 1));
    return image;
}

RgbaImage title(const std::u32string& text, const Rgba& color, int size, Letters& letters)
{
    // The rendered text is returned as it is, so a title's dimensions follow its wording and
    // letter size, unlike the fixed squares above.
    return letters.at(size).render(text, color, 2);
}

} // namespace

std::vector<Picture> pictures(std::string& error, const std::string& faceDirectory)
{
    Letters letters(faceDirectory);
    // Probing one size is enough to learn whether the face loads, before anything is painted. Size
    // 40 is also used by the result titles, so this painter is used again.
    if(!letters.at(40).error().empty()) {
        error = letters.at(40).error();
        return {};
    }
    std::vector<Picture> out;
    // The image is taken by value and moved into the list, so a painter's result is not copied
    // pixel by pixel.
    const auto add = [&out](const std::string& path, RgbaImage image) { out.push_back({path, std::move(image)}); };
    for(const Power& power : kPowers) {
        const std::string word = power.word;
        add("arena-ui/icon-" + word + ".png", powerIcon(power, 32, letters));
        add("arena-ui/icon-" + word + "-2x.png", powerIcon(power, 64, letters));
        add("arena-ui/slot-" + word + ".png", slot(power.color));
        add("arena-ui/glow-" + word + ".png", glow(32, withAlpha(power.color, 200)));
    }
    add("arena-ui/panel.png", panel(48, 10, shade(kGold, 0.72), kPanel));
    add("arena-ui/panel-compact.png", panel(32, 6, withAlpha(shade(kGold, 0.55), 230), Rgba{22, 20, 30, 225}));
    add("arena-ui/backdrop.png", backdrop());
    add("arena-ui/header-rule.png", headerRule());
    add("arena-ui/pip-heart.png", heartIcon(16, kRed));
    add("arena-ui/pip-heart-empty.png", heartIcon(16, Rgba{70, 40, 48}));
    add("arena-ui/pip-heart-shield.png", heartIcon(16, kBlue));
    // The plain file is 32 pixels a side and the one marked "-2x" is 64, the same pairing as for
    // the power-up icons.
    for(int scale = 1; scale <= 2; ++scale) {
        const std::string suffix = scale == 2 ? "-2x.png" : ".png";
        add("arena-ui/icon-swords" + suffix, swords(32 * scale));
        add("arena-ui/icon-crown" + suffix, crown(32 * scale));
        add("arena-ui/icon-skull" + suffix, skull(32 * scale));
    }
    add("arena-ui/button-primary.png", button(kDeepViolet));
    add("arena-ui/button-secondary.png", button(Rgba{66, 62, 80}));
    add("arena-ui/button-danger.png", button(Rgba{168, 58, 48}));
    add("arena-ui/bar-track.png", panel(16, 3, Rgba{70, 64, 82}, Rgba{12, 11, 16}));
    add("arena-ui/bar-fill-gold.png", bar(kGold, 12, 6));
    add("arena-ui/bar-fill-red.png", bar(kRed, 12, 6));
    add("arena-ui/bar-fill-green.png", bar(kGreen, 12, 6));
    add("arena-ui/vignette.png", vignette());
    add("arena-ui/ring.png", ringPicture());
    add("arena-ui/shadow.png", shadow());
    add("arena-ui/glow-white.png", glow(32, Rgba{255, 255, 255, 220}));
    add("arena-ui/title-fight.png", title(U"FIGHT!", kHighlight, 48, letters));
    add("arena-ui/count-1.png", title(U"1", kHighlight, 64, letters));
    add("arena-ui/count-2.png", title(U"2", kHighlight, 64, letters));
    add("arena-ui/count-3.png", title(U"3", kHighlight, 64, letters));
    add("arena-ui/title-victory.png", title(U"VICTORY", kGold, 40, letters));
    add("arena-ui/title-defeat.png", title(U"DEFEAT", kRed, 40, letters));
    add("arena-ui/title-forfeit.png", title(U"FORFEIT", kViolet, 40, letters));
    add("arena-ui/title-cancelled.png", title(U"CANCELLED", kMuted, 40, letters));
    add("arena-ui/overhead-haste.png", haste(24, kOrange));
    add("arena-ui/overhead-shield.png", shieldIcon(24, kBlue));
    add("images/game/states/haste.png", haste(16, kGreen));
    add("images/game/states/magic_shield.png", shieldIcon(16, kBlue));
    add("images/rune-original-art/cinderheart.png", heartIcon(16, Rgba{236, 110, 40}));
    // The name is the file name under the icons folder. Some entries share a sign, such as "bolt"
    // and "brand_bolt", and only their colour sets them apart.
    const struct
    {
        const char* name;
        Rgba color;
        std::u32string sign;
        char32_t fallback;
    } abilities[] = {
        {"bolt", Rgba{140, 200, 255}, U"\u03DF", U'B'},  {"root", kGreen, U"\u03A8", U'R'},
        {"chain", Rgba{200, 204, 216}, U"\u221E", U'C'}, {"overcharge", kViolet, U"\u2726", U'O'},
        {"brand_bolt", kOrange, U"\u03DF", U'B'},        {"brand_blast", Rgba{244, 130, 70}, U"\u2738", U'X'},
        {"brand_conflagration", kRed, U"\u2668", U'F'},  {"brand_pyroclasm", Rgba{250, 150, 60}, U"\u2604", U'P'},
    };
    for(const auto& a : abilities)
        add(std::string("arena-hud/icons/") + a.name + ".png", ability(a.color, a.sign, a.fallback, letters));
    return out;
}

// An empty list means the face failed, since a successful run always adds pictures. The && then
// stops before any file is written and keeps the reason already in error.
bool write(const std::string& directory, std::string& error, const std::string& faceDirectory)
{
    const std::vector<Picture> all = pictures(error, faceDirectory);
    return !all.empty() && samplepictures::write(directory, all, error);
}

} // namespace arenapictures
