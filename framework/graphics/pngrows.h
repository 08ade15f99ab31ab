#pragma once

#include <cstddef>
#include <cstdint>

// Row-level pieces of the PNG codec: the Paeth predictor and the undoing of the five row filters,
// and the conversion of packed samples of every colour type and bit depth to 8-bit RGBA.
namespace pngrows {

enum ColourType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// Samples per pixel of a colour type (1 for unknown types).
int channelsOf(uint8_t colourType);

// Bytes of one row of width pixels at the given bits per pixel.
size_t rowBytes(uint64_t width, int bitsPerPixel);

// The Paeth predictor of left a, up b and upper-left c: whichever is closest to a + b - c.
inline uint8_t paeth(int a, int b, int c)
{
    const int pa = b > c ? b - c : c - b;
    const int pb = a > c ? a - c : c - a;
    const int pc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;
    if(pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes the filter of one row in place. prev is the previous unfiltered row (all zero for the
// first row of an image or interlace pass); unit is the filter unit in bytes. A filter type above 4
// leaves the row unchanged.
void unfilterRow(uint8_t filterType, uint8_t* row, const uint8_t* prev, size_t length, size_t unit);
// The same with the unfiltered row written to dst (length bytes apart from row): a decoder that
// unfilters straight into its picture saves copying each row there.
void unfilterRowTo(uint8_t filterType, uint8_t* dst, const uint8_t* row, const uint8_t* prev, size_t length,
                   size_t unit);
// The same a byte at a time: the portable form, which unfilterRow matches byte for byte.
void unfilterRowScalar(uint8_t filterType, uint8_t* row, const uint8_t* prev, size_t length, size_t unit);

// The colour tables and transparency that turn samples into RGBA.
struct SampleFormat
{
    uint8_t colourType = Grey;
    uint8_t bitDepth = 8;
    uint8_t palette[256][3] = {};
    uint8_t alphaTable[256] = {};
    uint16_t transparent[3] = {};
    bool hasTransparency = false;
};

// Converts count pixels of a row of packed samples to RGBA, 4 bytes per pixel. Unknown colour types
// are not converted.
void convertRow(const SampleFormat& format, const uint8_t* src, size_t count, uint8_t* rgba);

} // namespace pngrows
