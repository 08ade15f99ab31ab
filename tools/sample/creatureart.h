#pragma once

#include <cstdint>

#include <tools/sample/pixelcanvas.h>

// Creature looks, an effect and a missile.
namespace sampleart {

// Standing, then two walking steps.
constexpr int kOutfitPhases = 3;
// 2 for a look whose head, body, legs and feet take the outfit's colours (layer 1 is the
// template mask), else 1.
int outfitLayers(uint16_t look);
// Facing north, east, south or west (0 to 3).
PixelCanvas outfit(uint16_t look, int layer, int facing, int phase);

constexpr int kSparklePhases = 4;
PixelCanvas sparkle(int phase);
// An arrow flying in the direction (dx, dy), each -1, 0 or 1.
PixelCanvas arrow(int dx, int dy);

} // namespace sampleart
