/*
 * Decodes PNG files held in memory and examines the resulting pixels, so that codec tests need no
 * files on disk. decode fills a DecodedPng, slotPixels copies one slot out of it, and such a copy
 * can be passed to allZero or sameCanvas.
 */
#pragma once

// Shared by the codec tests: decoding from bytes and comparing canvases.

#include <framework/graphics/apngloader.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace apngtest {

inline int decode(const std::vector<uint8_t>& file, DecodedPng& out)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    return load_apng(in, out);
}

inline std::vector<uint8_t> slotPixels(const DecodedPng& png, size_t k)
{
    // The copy owns its bytes, so it stays valid after png is gone; k has to name an existing
    // slot.
    const uint8_t* p = png.slot(k);
    return std::vector<uint8_t>(p, p + png.slotBytes());
}

inline bool allZero(const std::vector<uint8_t>& bytes)
{
    // An empty vector passes as all zero.
    for(uint8_t b : bytes)
        if(b)
            return false;
    return true;
}

// Pixel-by-pixel comparison that names the first differing pixel.
inline ::testing::AssertionResult sameCanvas(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                             uint32_t width)
{
    // Equal sizes let the loop index both buffers with one i.
    if(actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << actual.size() << " vs " << expected.size();
    for(size_t i = 0; i < actual.size(); i += 4)
        if(std::memcmp(&actual[i], &expected[i], 4) != 0) {
            // At width 4, byte 20 belongs to pixel 5, reported as (1, 1).
            const size_t pixel = i / 4;
            auto show = [](const uint8_t* p) {
                std::ostringstream text;
                // Without the casts the stream would print the bytes as characters.
                text << '(' << int(p[0]) << ',' << int(p[1]) << ',' << int(p[2]) << ',' << int(p[3]) << ')';
                return text.str();
            };
            return ::testing::AssertionFailure() << "pixel (" << pixel % width << ", " << pixel / width << ") is "
                                                 << show(&actual[i]) << ", expected " << show(&expected[i]);
        }
    return ::testing::AssertionSuccess();
}

} // namespace apngtest
