#pragma once

#include <cstdint>

#include <tools/sample/pixelcanvas.h>

// Walls, doors and stairs.
namespace sampleart {

PixelCanvas wall(uint16_t id);
PixelCanvas door();
PixelCanvas stairsDown();
PixelCanvas stairsUp();

} // namespace sampleart
