#include <tools/sample/arenalookart.h>

#include <algorithm>
#include <vector>

#include <tools/arena/content/arenaart.h>
#include <tools/sample/pixelcanvas.h>

namespace sampleart {

namespace {

constexpr Rgba kRim{16, 24, 28}, kTrim{214, 176, 96}, kEmber{246, 150, 60};
constexpr Rgba kVisor{18, 30, 40}, kGlint{250, 236, 170};

// A fighter's armour and helmet.
struct Armour
{
    Rgba body, helm;
};
// The arena's fighter in teal; the sample's opponent in crimson.
constexpr Armour kTeal{{36, 160, 156}, {70, 180, 184}};
constexpr Armour kCrimson{{168, 40, 48}, {196, 64, 64}};
constexpr int kNorth = 0, kEast = 1, kSouth = 2;

// One frame of a look, its sprites' boxes placed in the frame's picture (the sprite of row 0
// and column 0 at the lower right), so that shading runs across the sprites' seams.
class Frame
{
public:
    Frame(const arenaart::Look& look, int phase, int pattern, int layer)
    {
        const int px = look.category == arenaart::kMissile ? pattern % 3 : pattern;
        const int py = look.category == arenaart::kMissile ? pattern / 3 : 0;
        for(int row = 0; row < look.height; ++row)
            for(int column = 0; column < look.width; ++column) {
                Piece piece;
                piece.index = arenaart::spriteIndex(look, phase, px, py, layer, row, column);
                piece.box = arenaart::spriteBox(look, piece.index);
                piece.left = (look.width - 1 - column) * 32;
                piece.top = (look.height - 1 - row) * 32;
                if(!piece.box.empty())
                    m_pieces.push_back(piece);
            }
        m_x0 = m_y0 = 64;
        for(const Piece& p : m_pieces) {
            m_x0 = std::min(m_x0, p.left + p.box.x);
            m_y0 = std::min(m_y0, p.top + p.box.y);
            m_x1 = std::max(m_x1, p.left + p.box.x + p.box.w - 1);
            m_y1 = std::max(m_y1, p.top + p.box.y + p.box.h - 1);
        }
    }

    bool opaque(int x, int y) const
    {
        return std::any_of(m_pieces.begin(), m_pieces.end(),
                           [&](const Piece& p) { return p.box.contains(x - p.left, y - p.top); });
    }
    bool rim(int x, int y) const
    {
        return !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1);
    }
    // Lit from the upper left of the whole frame.
    Rgba lit(const Rgba& color, int x, int y) const
    {
        const double across = m_x1 > m_x0 ? double(x - m_x0) / (m_x1 - m_x0) : 0.5;
        const double down = m_y1 > m_y0 ? double(y - m_y0) / (m_y1 - m_y0) : 0.5;
        return shade(color, 1.2 - 0.3 * across - 0.3 * down);
    }

    // Paints every opaque pixel of the frame with the colour for its place in the picture.
    template<typename Paint>
    void paint(tools::SprPlan& plan, size_t first, Paint color) const
    {
        for(const Piece& p : m_pieces) {
            tools::SprSprite& sprite = plan.sprites.at(first + static_cast<size_t>(p.index));
            for(int row = 0; row < static_cast<int>(sprite.runs.size()); ++row) {
                std::vector<tools::SprPixel>& pixels = sprite.runs[row].colored;
                for(int column = 0; column < static_cast<int>(pixels.size()); ++column) {
                    const int x = p.left + p.box.x + column, y = p.top + p.box.y + row;
                    const Rgba c = rim(x, y) ? kRim : color(x, y);
                    pixels[column] = tools::SprPixel{c.r, c.g, c.b, 255};
                }
            }
        }
    }

private:
    struct Piece
    {
        int index = 0;
        arenaart::Box box;
        int left = 0, top = 0;
    };

    std::vector<Piece> m_pieces;
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};

// A fighter in armour: a helmet whose visor looks where the figure faces (a gold crest seen
// from behind), a gold belt, and legs parted by a dark line. The head is above the seam
// between the sprite rows, the body below it.
Rgba fighterColor(const Frame& frame, const Armour& armour, int direction, int x, int y)
{
    int left = x, right = x;
    while(frame.opaque(left - 1, y))
        --left;
    while(frame.opaque(right + 1, y))
        ++right;
    const int centre = (left + right) / 2;
    if(y < 32) {
        if(direction == kNorth)
            return x == centre || x == centre + 1 ? kTrim : frame.lit(armour.helm, x, y);
        const bool visorRow = y == 26 || y == 27;
        const bool visorColumn = direction == kSouth  ? x > left + 2 && x < right - 2
                                 : direction == kEast ? x > centre
                                                      : x < centre;
        if(visorRow && visorColumn)
            return y == 26 && (x == centre - 2 || x == centre + 3) ? kGlint : kVisor;
        return frame.lit(armour.helm, x, y);
    }
    // The belt leaves the armour's sides, so that the figure stays one piece of armour.
    if((y == 44 || y == 45) && x > left + 2 && x < right - 2)
        return frame.lit(kTrim, x, y);
    if(y >= 48)
        return x == centre ? kRim : frame.lit(shade(armour.body, 0.85), x, y);
    return frame.lit(armour.body, x, y);
}

// Paints the look's sprites from `first` on; returns the index after them.
size_t paintLook(tools::SprPlan& plan, size_t first, const arenaart::Look& look, const Armour& armour)
{
    for(int phase = 0; phase < look.phases; ++phase)
        for(int pattern = 0; pattern < look.patternsX * look.patternsY; ++pattern)
            for(int layer = 0; layer < look.layers; ++layer) {
                const Frame frame(look, phase, pattern, layer);
                if(look.width == 2 && look.height == 2) {
                    frame.paint(plan, first,
                                [&](int x, int y) { return fighterColor(frame, armour, pattern % 4, x, y); });
                    continue;
                }
                const Rgba color = look.category == arenaart::kMissile ? kEmber : layer == 0 ? armour.body : kTrim;
                frame.paint(plan, first, [&](int x, int y) { return frame.lit(color, x, y); });
            }
    return first + static_cast<size_t>(look.spriteCount());
}

} // namespace

void paintArenaLooks(tools::SprPlan& plan, size_t first)
{
    for(const arenaart::Look& look : arenaart::looks())
        first = paintLook(plan, first, look, kTeal);
}

arenaart::Look opponentLook(uint16_t id)
{
    arenaart::Look look = arenaart::look(arenaart::kOutfit, 250);
    look.id = id;
    return look;
}

void paintOpponentLook(tools::SprPlan& plan, size_t first, const arenaart::Look& look)
{
    paintLook(plan, first, look, kCrimson);
}

} // namespace sampleart
