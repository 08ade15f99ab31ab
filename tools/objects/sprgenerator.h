#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Sprite files written from the published layout of the format, apart from the client's own
// reader and writer, so that a mistake mirrored in both still shows.
struct SprPixel
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

struct SprRun
{
    uint16_t transparent = 0;
    std::vector<SprPixel> colored;
};

struct SprSprite
{
    // No data at all: the table entry is 0.
    bool empty = false;
    std::vector<SprRun> runs;
    // The data size field as written; by default the size the runs take.
    std::optional<uint16_t> dataSize;
    // The table entry as written; by default where the data lands.
    std::optional<uint32_t> offset;
    uint8_t colorKey[3] = {0xFF, 0x00, 0xFF};
};

struct SprPlan
{
    uint32_t signature = 0x5A58u;
    // A 32-bit sprite count, else 16-bit.
    bool wideIds = false;
    // An alpha byte after each coloured pixel.
    bool alpha = false;
    // Sprite ids 1 up, in order.
    std::vector<SprSprite> sprites;
    // The count as written; by default the number of sprites.
    std::optional<uint32_t> count;
};

std::string makeSpr(const SprPlan& plan);

// The RGBA bytes (32 x 32 x 4) that a sprite stands for.
std::vector<uint8_t> sprPixels(const SprSprite& sprite, bool alpha);

// A sprite made of rows of one colour over a transparent left part, for many distinct sprites.
SprSprite makeStripedSprite(uint32_t seed);

} // namespace tools
