#pragma once

#include <cstdint>

#include <tools/sample/pixelcanvas.h>

// The grounds and the borders where two kinds of ground meet.
namespace sampleart {

// One of 16 variants of the ground, so neighbouring tiles differ.
PixelCanvas ground(uint16_t id, int variant);
// One of 4 variants of water in one of its phases.
PixelCanvas water(int variant, int phase);
constexpr int kWaterPhases = 4;
// A grass edge or shore border: the other kind reaching in from the side the id names.
PixelCanvas edge(uint16_t id);

} // namespace sampleart
