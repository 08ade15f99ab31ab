/*
 * Restores filtered PNG rows and turns their samples into 8-bit RGBA. A row is first unfiltered
 * against the restored row above it, so rows must be handled top to bottom; the pixel-wise routine
 * is tried first and the byte loops take what it declines. convertRow then picks a converter by
 * colour type. 16-bit samples keep only their high byte in the output, while transparency is
 * matched on the full stored value.
 */
#include <framework/graphics/pngrows.h>

#include <algorithm>
#include <cstring>

#include <framework/graphics/pngunfilter.h>

namespace pngrows {

int channelsOf(uint8_t colourType)
{
    switch(colourType) {
    case Rgb: return 3;
    case GreyAlpha: return 2;
    case Rgba: return 4;
    default: return 1;
    }
}

size_t rowBytes(uint64_t width, int bitsPerPixel)
{
    // Packed rows are rounded up to a whole byte: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes.
    if(bitsPerPixel < 8)
        return size_t((width * uint64_t(bitsPerPixel) + 7) / 8);
    return size_t(uint64_t(bitsPerPixel / 8) * width);
}

namespace {

uint16_t sample16(const uint8_t* p)
{
    // Samples of two bytes are stored high byte first.
    return uint16_t(p[0] << 8 | p[1]);
}

// Sample i of a row packed at bitDepth < 8, most significant bits first.
unsigned packedSample(const uint8_t* src, size_t i, unsigned bitDepth)
{
    // At depth 2, sample 5 starts at bit 10: byte 1, bit 2 from the top, hence a shift of 4 and a
    // mask of 3. Depths 1, 2 and 4 divide 8, so no sample straddles two bytes.
    const size_t bit = i * bitDepth;
    const unsigned shift = 8 - bitDepth - unsigned(bit & 7);
    return (src[bit >> 3] >> shift) & ((1u << bitDepth) - 1);
}

void put(uint8_t* rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = a;
}

void convertGrey(const SampleFormat& f, const uint8_t* src, size_t count, uint8_t* rgba)
{
    const unsigned depth = f.bitDepth;
    for(size_t i = 0; i < count; ++i, rgba += 4) {
        unsigned v;
        uint8_t g;
        if(depth == 16) {
            v = sample16(src + 2 * i);
            g = src[2 * i];
        } else if(depth == 8) {
            v = g = src[i];
        } else {
            v = packedSample(src, i, depth);
            // The factors map the largest sample to 255: 1 * 255, 3 * 85 and 15 * 17.
            g = uint8_t(v * (depth == 1 ? 255 : depth == 2 ? 85 : 17));
        }
        // Compares the sample before scaling: at depth 2 a transparent value of 2 matches v = 2,
        // not the 170 that is written.
        const bool clear = f.hasTransparency && v == f.transparent[0];
        put(rgba, g, g, g, clear ? 0 : 255);
    }
}

void convertRgb(const SampleFormat& f, const uint8_t* src, size_t count, uint8_t* rgba)
{
    for(size_t i = 0; i < count; ++i, rgba += 4) {
        unsigned r, g, b;
        if(f.bitDepth == 16) {
            const uint8_t* p = src + 6 * i;
            r = sample16(p);
            g = sample16(p + 2);
            b = sample16(p + 4);
            put(rgba, p[0], p[2], p[4], 255);
        } else {
            const uint8_t* p = src + 3 * i;
            r = p[0];
            g = p[1];
            b = p[2];
            put(rgba, p[0], p[1], p[2], 255);
        }
        // At 16 bits, 0x1234 and 0x1235 both come out as 0x12, yet only the exact match turns
        // transparent.
        if(f.hasTransparency && r == f.transparent[0] && g == f.transparent[1] && b == f.transparent[2])
            rgba[3] = 0;
    }
}

void convertPalette(const SampleFormat& f, const uint8_t* src, size_t count, uint8_t* rgba)
{
    for(size_t i = 0; i < count; ++i, rgba += 4) {
        // The index is at most 255, so it stays within both tables. Entries the caller has not set
        // are zero, which means black and fully transparent.
        const unsigned index = f.bitDepth == 8 ? src[i] : packedSample(src, i, f.bitDepth);
        const uint8_t* c = f.palette[index];
        put(rgba, c[0], c[1], c[2], f.alphaTable[index]);
    }
}

void convertGreyAlpha(const SampleFormat& f, const uint8_t* src, size_t count, uint8_t* rgba)
{
    // step is the size of one sample in bytes, so src[step] is the alpha sample, or its high byte
    // at 16 bits.
    const size_t step = f.bitDepth == 16 ? 2 : 1;
    for(size_t i = 0; i < count; ++i, rgba += 4, src += 2 * step)
        put(rgba, src[0], src[0], src[0], src[step]);
}

void convertRgba(const SampleFormat& f, const uint8_t* src, size_t count, uint8_t* rgba)
{
    if(f.bitDepth == 8) {
        for(size_t i = 0; i < count * 4; ++i)
            rgba[i] = src[i];
        return;
    }
    // The even offsets are the high bytes of the four samples.
    for(size_t i = 0; i < count; ++i, rgba += 4, src += 8)
        put(rgba, src[0], src[2], src[4], src[6]);
}

} // namespace

void unfilterRowScalar(uint8_t filterType, uint8_t* row, const uint8_t* prev, size_t length, size_t unit)
{
    switch(filterType) {
    case 1: // Sub
        // Runs left to right because each byte needs its already restored left neighbour: with
        // unit 1, the bytes 10, 5, 250 become 10, 15, 9, the last wrapping at 256. The first unit
        // bytes have no neighbour and stay.
        for(size_t i = unit; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - unit]);
        break;
    case 2: // Up
        for(size_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + prev[i]);
        break;
    case 3: // Average; the first pixel has no left neighbour
        // The minimum keeps the loop inside a row shorter than one unit.
        for(size_t i = 0; i < std::min(unit, length); ++i)
            row[i] = uint8_t(row[i] + (prev[i] >> 1));
        // The sum can reach 510, so it is halved before being cut to a byte.
        for(size_t i = unit; i < length; ++i)
            row[i] = uint8_t(row[i] + ((unsigned(row[i - unit]) + prev[i]) >> 1));
        break;
    case 4: // Paeth; for the first pixel it predicts the byte above
        for(size_t i = 0; i < std::min(unit, length); ++i)
            row[i] = uint8_t(row[i] + prev[i]);
        // The row above must be restored already, since two of the three neighbours come from it.
        // With left 10, up 20 and upper-left 15 the estimate is 15, so the upper-left byte is
        // added.
        for(size_t i = unit; i < length; ++i)
            row[i] = uint8_t(row[i] + paeth(row[i - unit], prev[i], prev[i - unit]));
        break;
    default: // None, or a type that does not exist: the row stays as it is
        break;
    }
}

void unfilterRow(uint8_t filterType, uint8_t* row, const uint8_t* prev, size_t length, size_t unit)
{
    // Sub, Average and Paeth carry a chain from each pixel to the next, which the scalar loop
    // walks a byte at a time; the pixel forms take a whole pixel per step.
    if(pngunfilter::unfilterPixels(filterType, row, row, prev, length, unit))
        return;
    unfilterRowScalar(filterType, row, prev, length, unit);
}

void unfilterRowTo(uint8_t filterType, uint8_t* dst, const uint8_t* row, const uint8_t* prev, size_t length,
                   size_t unit)
{
    if(pngunfilter::unfilterPixels(filterType, dst, row, prev, length, unit))
        return;
    // Up needs no left neighbour, so it can write to dst in a single pass without the copy below.
    if(filterType == 2) {
        for(size_t i = 0; i < length; ++i)
            dst[i] = uint8_t(row[i] + prev[i]);
        return;
    }
    // The other filters read restored bytes to their left, so the row is copied first and
    // unfiltered inside dst.
    std::memcpy(dst, row, length);
    unfilterRowScalar(filterType, dst, prev, length, unit);
}

void convertRow(const SampleFormat& format, const uint8_t* src, size_t count, uint8_t* rgba)
{
    // rgba needs room for count * 4 bytes; with an unknown colour type it keeps its old contents.
    switch(format.colourType) {
    case Grey: convertGrey(format, src, count, rgba); break;
    case Rgb: convertRgb(format, src, count, rgba); break;
    case Palette: convertPalette(format, src, count, rgba); break;
    case GreyAlpha: convertGreyAlpha(format, src, count, rgba); break;
    case Rgba: convertRgba(format, src, count, rgba); break;
    default: break;
    }
}

} // namespace pngrows
