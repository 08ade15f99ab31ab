#include "arenaart.h"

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

Box spriteBox(const Look& l, int index)
{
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
