#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iosfwd>
#include <memory>
#include <vector>

// Frees memory that came from calloc; the canvases are allocated that way so that a large canvas
// costs nothing until it is written.
struct CallocDeleter
{
    void operator()(uint8_t* p) const noexcept { std::free(p); }
};
using CallocBuffer = std::unique_ptr<uint8_t[], CallocDeleter>;

// The result of load_apng: one full RGBA canvas per slot, rows top to bottom. A file without acTL
// has one slot; with acTL there are numFrames + 1, animation frame k in slot k and slot 0 the
// default image when it is not part of the animation (else transparent black).
struct DecodedPng
{
    CallocBuffer pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t defaultSlot = 0;
    uint32_t frameControls = 0;
    uint8_t bpp = 4;
    uint8_t colourType = 6;
    uint32_t numFrames = 1;
    uint32_t numPlays = 0;
    // Display time of animation frame k (from 1) in milliseconds at index k - 1.
    std::vector<uint16_t> frameDelays;

    // Number of canvases in pixels: 1 without acTL, numFrames + 1 with it.
    uint32_t slotCount = 0;

    size_t slotBytes() const { return size_t(width) * height * 4; }
    const uint8_t* slot(size_t k) const { return pixels.get() + k * slotBytes(); }
};

// Decodes a PNG or APNG file read from the stream's current position. Returns 0 on success, with
// the result owning its arrays, or -1 when the data is not a PNG or is malformed beyond what the
// decoder can compose safely. Truncated or corrupt image data is not reported: the canvases keep
// what was drawn before the damage.
int load_apng(std::istream& in, DecodedPng& apng);

// Frees the canvases and the frame delays of a decode result.
void free_apng(DecodedPng& apng);
