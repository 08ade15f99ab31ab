#pragma once

#include <tools/sample/pixelcanvas.h>

// Trees, bushes, rocks and plants.
namespace sampleart {

// Two tiles wide and high: a broadleaf (0), a fir (1) or a light-leaved tree (2).
PixelCanvas tree(int variant);
PixelCanvas bush();
PixelCanvas rock();
PixelCanvas flowers();
PixelCanvas wheat();

} // namespace sampleart
