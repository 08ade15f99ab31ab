// Feeds arbitrary bytes to the PNG/APNG decoder; a successful decode must hand out every canvas
// slot it announces.

#include <framework/graphics/apngloader.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    DecodedPng png;
    if(load_apng(in, png) != 0)
        return 0;
    const size_t bytes = png.slotBytes() * png.slotCount;
    if(!png.pixels || bytes == 0 || png.defaultSlot >= png.slotCount)
        __builtin_trap();
    // Reading the first and last byte lets the sanitizer check the allocation's size.
    volatile uint8_t edge = png.pixels[0] ^ png.pixels[bytes - 1];
    (void)edge;
    if(png.slotCount > 1 && png.frameDelays.size() != png.numFrames)
        __builtin_trap();
    return 0;
}
