#include "arenaart.h"

#include <algorithm>
#include <stdexcept>

namespace arenaart {

const std::vector<Look>& looks()
{
    static const std::vector<Look> all = {
        {kOutfit, 128, 1, 1, 2, 4, 1, 3, 0, 0},
        {kOutfit, 130, 1, 1, 2, 4, 1, 3, 0, 0},
        {kOutfit, 250, 2, 2, 1, 4, 1, 9, 8, 8},
        {kMissile, 4, 1, 1, 1, 3, 3, 1, 0, 0},
    };
    return all;
}

const Look& look(uint32_t category, uint16_t id)
{
    for(const Look& l : looks()) {
        if(l.category == category && l.id == id)
            return l;
    }
    throw std::out_of_range("no arena look");
}

int spriteIndex(const Look& l, int phase, int patternX, int patternY, int layer, int row, int column)
{
    return ((((phase * l.patternsY + patternY) * l.patternsX + patternX) * l.layers + layer) * l.height + row) *
               l.width +
           column;
}

namespace {

// A look of 2 x 2 tiles is one figure across its four sprites: a head over a body, both cut by
// the sprites' seams, so that the pieces meet. The figure faces its pattern's direction
// (north, east, south, west) and strides with the walking phases (0 stands).
struct Figure
{
    Box head, body;
};

Figure figure(int direction, int phase)
{
    constexpr int kStride[] = {0, 1, 2, 1, 0, 1, 2, 1, 0};
    const int stride = phase >= 0 && phase < 9 ? kStride[phase] : 0;
    // East looks ahead and steps forward; west is its mirror image about the figure's axis.
    if(direction == 1 || direction == 3) {
        Figure east{{31, 20, 10, 12}, {27, 32, 16 + stride, 26}};
        if(direction == 3)
            for(Box* box : {&east.head, &east.body})
                box->x = 70 - box->x - box->w;
        return east;
    }
    return {{30, 20, 10, 12}, {27, 32, 16, 26}};
}

// The part of the frame's box that falls on the sprite at (row, column), in sprite pixels; the
// frame's picture puts the sprite of column 0 and row 0 at its lower right.
Box cut(const Box& frameBox, const Look& l, int row, int column)
{
    const int left = (l.width - 1 - column) * 32, top = (l.height - 1 - row) * 32;
    const int x0 = std::max(frameBox.x, left), y0 = std::max(frameBox.y, top);
    const int x1 = std::min(frameBox.x + frameBox.w, left + 32), y1 = std::min(frameBox.y + frameBox.h, top + 32);
    if(x1 <= x0 || y1 <= y0)
        return {};
    return {x0 - left, y0 - top, x1 - x0, y1 - y0};
}

} // namespace

Box spriteBox(const Look& l, int index)
{
    if(l.width == 2 && l.height == 2) {
        const int column = index % 2, row = index / 2 % 2;
        const int rest = index / 4 / l.layers;
        const Figure whole = figure(rest % l.patternsX, rest / (l.patternsX * l.patternsY));
        // The head lies above the seam between the rows and the body below it.
        const Box head = cut(whole.head, l, row, column);
        return head.empty() ? cut(whole.body, l, row, column) : head;
    }
    const int column = index % l.width;
    int rest = index / l.width;
    const int row = rest % l.height;
    rest /= l.height;
    const int layer = rest % l.layers;
    rest /= l.layers;
    const int pattern = rest % (l.patternsX * l.patternsY);
    const int phase = rest / (l.patternsX * l.patternsY);
    // The missile's last pattern is drawn as nothing at all.
    if(l.category == kMissile && pattern == 8)
        return {};
    const int seed = l.id + 7 * pattern + 13 * phase + 5 * (row * l.width + column);
    Box base{4 + seed % 7, 3 + seed % 5, 10 + (seed * 3) % 12, 12 + (seed * 5) % 14};
    if(layer == 0)
        return base;
    // An addon lies inside the base's silhouette.
    return {base.x + 2, base.y + 2, base.w / 2, base.h / 2};
}

} // namespace arenaart
