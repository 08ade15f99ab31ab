#pragma once

#include <cstdint>
#include <vector>

// The arena's own appearances: the outfits and the missile the arena draws, each sprite one
// opaque box (or none); the four boxes of a frame of the 2 x 2 fighter make one figure. The content generator takes the expected pixel lists from here, and
// the tests build dat and sprite files from the same boxes.
namespace arenaart {

constexpr uint32_t kOutfit = 1;
constexpr uint32_t kMissile = 3;

struct Look
{
    uint32_t category = kOutfit;
    uint16_t id = 0;
    int width = 1;
    int height = 1;
    int layers = 1;
    int patternsX = 1;
    int patternsY = 1;
    int phases = 1;
    int displacementX = 0;
    int displacementY = 0;

    int spriteCount() const { return width * height * layers * patternsX * patternsY * phases; }
};

/// One sprite's opaque box in its 32 x 32 picture; empty when the sprite is fully transparent.
struct Box
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int c, int r) const { return c >= x && c < x + w && r >= y && r < y + h; }
};

/// Outfits 128, 130 and 250, then missile 4.
const std::vector<Look>& looks();
const Look& look(uint32_t category, uint16_t id);

/// The sprite at that index of the look's sprite list (the client's order: phase, pattern z,
/// pattern y, pattern x, layer, row, column).
Box spriteBox(const Look& look, int index);

/// Index into the look's sprite list.
int spriteIndex(const Look& look, int phase, int patternX, int patternY, int layer, int row, int column);

} // namespace arenaart
