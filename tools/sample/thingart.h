#pragma once

#include <tools/sample/pixelcanvas.h>

// Items one can carry or read.
namespace sampleart {

PixelCanvas backpack();
// The pile for a count's pattern: 0 to 3 for 1 to 4 coins, 4 to 7 for 5, 10, 25 and 50 up.
PixelCanvas coins(int pile);
PixelCanvas torch(int phase);
constexpr int kTorchPhases = 3;
PixelCanvas sign();

} // namespace sampleart
