#pragma once

#include <cstdint>
#include <iosfwd>

// Appends a complete PNG file to the stream: 8-bit RGBA (channels must be 4), rows top to bottom.
// Each row gets the filter that makes it smallest; the picture is compressed twice, with the
// default and the filtered deflate strategies, and the shorter result is kept. Writes nothing when
// the work buffers cannot be had.
void save_png(std::ostream& out, uint32_t width, uint32_t height, int channels, const uint8_t* pixels);
