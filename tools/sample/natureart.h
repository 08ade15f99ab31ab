#pragma once

#include <tools/sample/pixelcanvas.h>

// Trees, bushes, rocks and plants.
namespace sampleart {

// Two tiles wide and high; two variants.
PixelCanvas tree(int variant);
PixelCanvas bush();
PixelCanvas rock();
PixelCanvas flowers();
PixelCanvas wheat();

} // namespace sampleart
