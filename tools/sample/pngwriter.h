#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampleart {

// An 8-bit RGBA PNG of the pixels (rows top to bottom), written here with zlib rather than
// with the client's own image writer, so the client's reader checks what another writer made.
// Empty when the pixels cannot be compressed.
std::string pngBytes(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace sampleart
