/*
 * Samples start in a Raster, scanlines packs and filters them into image data, zlibCompress
 * deflates that, and PngWriter wraps the result in chunks. The writer appends chunks in the order
 * of the calls and does not check that order, so callers must put IHDR first, PLTE and tRNS before
 * the image data and IEND last. That freedom also lets a test build broken files. Animation chunks
 * draw their sequence numbers from one counter in the writer, so a separate writer is needed for
 * each file.
 */
#pragma once

// Builds PNG and APNG files for the tests from sample values: every colour type and bit depth,
// the five row filters, interlacing, PLTE/tRNS and the animation chunks. Written apart from the
// engine's encoder so that a fault mirrored in both would still show.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace pngfixture {

using Bytes = std::vector<uint8_t>;

// Grey (0) and palette (3) share the default of one channel; a palette sample is an index into
// PLTE.
inline int channelsFor(uint8_t colourType)
{
    switch(colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// A picture as raw samples: channelsFor(colourType) samples per pixel, each below 2^bitDepth.
struct Raster
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colourType = 6;
    uint8_t bitDepth = 8;
    std::vector<uint16_t> samples;

    int channels() const { return channelsFor(colourType); }
    // Samples lie row by row with channels interleaved: in an RGB raster 5 wide, x = 1, y = 2, c =
    // 2 is sample (2 * 5 + 1) * 3 + 2 = 35. Nothing checks the bounds.
    uint16_t& at(uint32_t x, uint32_t y, int c) { return samples[(size_t(y) * width + x) * channels() + c]; }
    uint16_t at(uint32_t x, uint32_t y, int c) const { return samples[(size_t(y) * width + x) * channels() + c]; }
};

// A raster of pseudo-random samples (the same for the same seed).
inline Raster randomRaster(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth, unsigned seed,
                           unsigned maxSample = 0)
{
    Raster r{width, height, colourType, bitDepth, {}};
    std::mt19937 gen(seed);
    // A maxSample of 0 means the full range of the depth, such as 0 to 15 for 4 bits; otherwise it
    // is the largest sample allowed, itself included.
    const unsigned limit = maxSample ? maxSample : (1u << bitDepth) - 1;
    r.samples.resize(size_t(width) * height * r.channels());
    for(auto& s : r.samples)
        s = uint16_t(gen() % (limit + 1));
    return r;
}

// One solid RGBA-8 raster.
inline Raster solidRgba(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    Raster r{width, height, 6, 8, std::vector<uint16_t>(size_t(width) * height * 4)};
    for(size_t i = 0; i < r.samples.size(); i += 4) {
        r.samples[i] = red;
        r.samples[i + 1] = green;
        r.samples[i + 2] = blue;
        r.samples[i + 3] = alpha;
    }
    return r;
}

// Picks the neighbour nearest to a + b - c, where a is left, b above and c above left. Ties go to
// a, then b, and a decoder must break them the same way. For 10, 20 and 5 the estimate is 25, the
// distances are 15, 5 and 20, and the result is b.
inline int paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The packed bytes of one row of samples taken at columns x0, x0 + dx, ... of row y.
inline Bytes packRow(const Raster& r, uint32_t y, uint32_t x0, uint32_t dx)
{
    Bytes row;
    uint32_t acc = 0;
    int accBits = 0;
    for(uint32_t x = x0; x < r.width; x += dx)
        for(int c = 0; c < r.channels(); ++c) {
            const uint16_t s = r.at(x, y, c);
            if(r.bitDepth == 16) {
                row.push_back(uint8_t(s >> 8));
                row.push_back(uint8_t(s));
            } else if(r.bitDepth == 8) {
                row.push_back(uint8_t(s));
            } else {
                // Samples below 8 bits fill a byte from its high end: the 4-bit samples 3 and 12
                // give 0x3C. Depths 1, 2 and 4 divide 8, so the count hits 8 exactly.
                acc = acc << r.bitDepth | s;
                accBits += r.bitDepth;
                if(accBits == 8) {
                    row.push_back(uint8_t(acc));
                    acc = 0;
                    accBits = 0;
                }
            }
        }
    // A last partial byte is shifted up so that its unused low bits are zero: 4-bit samples 1, 2,
    // 3 become 0x12, 0x30.
    if(accBits > 0)
        row.push_back(uint8_t(acc << (8 - accBits)));
    return row;
}

// Filters rows with filter types cycling through 0..4 (starting at firstFilter) and prefixes each
// row with its type byte.
inline void appendFiltered(Bytes& out, const std::vector<Bytes>& rows, int unit, int firstFilter)
{
    Bytes prev;
    for(size_t i = 0; i < rows.size(); ++i) {
        const Bytes& cur = rows[i];
        // The first row has nothing above it, so its upper neighbours count as zero.
        if(prev.empty())
            prev.assign(cur.size(), 0);
        const int f = int((firstFilter + i) % 5);
        out.push_back(uint8_t(f));
        for(size_t k = 0; k < cur.size(); ++k) {
            // Neighbours are taken from the unfiltered bytes, one whole pixel back; left of the
            // first pixel they are zero.
            const int a = k >= size_t(unit) ? cur[k - unit] : 0;
            const int b = prev[k];
            const int c = k >= size_t(unit) ? prev[k - unit] : 0;
            const int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethPredictor(a, b, c) : 0;
            // The difference wraps modulo 256, and the decoder's addition undoes it: 5 with a
            // prediction of 10 is stored as 251.
            out.push_back(uint8_t(cur[k] - pred));
        }
        prev = cur;
    }
}

// The uncompressed image data of a raster: filtered rows, in Adam7 passes when interlaced.
inline Bytes scanlines(const Raster& r, bool interlaced, int firstFilter = 0)
{
    // Bytes from one pixel to the next for the filters, rounded up to at least 1: a 4-bit palette
    // gives 1, 16-bit RGBA gives 8.
    const int unit = (r.channels() * r.bitDepth + 7) / 8;
    Bytes out;
    // Each Adam7 pass as first column, first row, column step and row step.
    static const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const int passCount = interlaced ? 7 : 1;
    for(int p = 0; p < passCount; ++p) {
        const uint32_t x0 = interlaced ? passes[p][0] : 0, y0 = interlaced ? passes[p][1] : 0;
        const uint32_t dx = interlaced ? passes[p][2] : 1, dy = interlaced ? passes[p][3] : 1;
        // A pass without pixels writes nothing, not even filter bytes; a 1 x 1 picture has the
        // first pass only.
        if(x0 >= r.width || y0 >= r.height)
            continue;
        std::vector<Bytes> rows;
        for(uint32_t y = y0; y < r.height; y += dy)
            rows.push_back(packRow(r, y, x0, dx));
        // Each pass is filtered as a picture of its own, with no row above its first one and the
        // filter cycle begun again.
        appendFiltered(out, rows, unit, firstFilter);
    }
    return out;
}

inline Bytes zlibCompress(const Bytes& data)
{
    // compressBound gives the worst case; compress2 then sets size to the bytes really written,
    // and the buffer is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), 6);
    out.resize(size);
    return out;
}

// PNG integers are big-endian, so the high byte goes first.
inline void put32(Bytes& out, uint32_t v)
{
    for(int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}
inline void put16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

enum Dispose : uint8_t { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
enum Blend : uint8_t { BlendSource = 0, BlendOver = 1 };

// Appends chunks to a file that starts with the PNG signature.
class PngWriter
{
public:
    PngWriter() : m_bytes{137, 80, 78, 71, 13, 10, 26, 10} {}

    // The length counts the data alone, while the CRC covers type and data. With badCrc every bit
    // of the CRC is flipped, so it is certain not to match.
    PngWriter& chunk(const std::string& type, const Bytes& data, bool badCrc = false)
    {
        put32(m_bytes, uint32_t(data.size()));
        Bytes typed(type.begin(), type.end());
        typed.insert(typed.end(), data.begin(), data.end());
        m_bytes.insert(m_bytes.end(), typed.begin(), typed.end());
        const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
        put32(m_bytes, badCrc ? ~crc : crc);
        return *this;
    }
    PngWriter& ihdr(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, bool interlaced = false)
    {
        Bytes d;
        put32(d, width);
        put32(d, height);
        // The two zeros are the compression and filter methods, the only values PNG defines for
        // them.
        d.insert(d.end(), {bitDepth, colourType, 0, 0, uint8_t(interlaced ? 1 : 0)});
        return chunk("IHDR", d);
    }
    PngWriter& ihdr(const Raster& r, bool interlaced = false)
    {
        return ihdr(r.width, r.height, r.bitDepth, r.colourType, interlaced);
    }
    PngWriter& idat(const Bytes& compressed) { return chunk("IDAT", compressed); }
    PngWriter& image(const Raster& r, bool interlaced = false) { return idat(zlibCompress(scanlines(r, interlaced))); }
    PngWriter& actl(uint32_t frames, uint32_t plays = 0)
    {
        Bytes d;
        put32(d, frames);
        put32(d, plays);
        return chunk("acTL", d);
    }
    // fcTL and fdAT share one running sequence number, while IDAT has none. With the first frame
    // in IDAT, the order fcTL, IDAT, fcTL, fdAT is numbered 0, none, 1, 2.
    PngWriter& fctl(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint16_t delayNum = 1,
                    uint16_t delayDen = 10, uint8_t dispose = DisposeNone, uint8_t blend = BlendSource)
    {
        Bytes d;
        put32(d, m_sequence++);
        put32(d, width);
        put32(d, height);
        put32(d, x);
        put32(d, y);
        put16(d, delayNum);
        put16(d, delayDen);
        d.push_back(dispose);
        d.push_back(blend);
        return chunk("fcTL", d);
    }
    PngWriter& fdat(const Bytes& compressed)
    {
        Bytes d;
        put32(d, m_sequence++);
        d.insert(d.end(), compressed.begin(), compressed.end());
        return chunk("fdAT", d);
    }
    PngWriter& iend() { return chunk("IEND", {}); }

    // Refers to the writer's own buffer: copy it if the writer is a temporary or more chunks will
    // follow.
    const Bytes& bytes() const { return m_bytes; }
    std::string str() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    Bytes m_bytes;
    uint32_t m_sequence = 0;
};

// A standalone PNG of one raster, with optional PLTE and tRNS chunks.
inline Bytes standalonePng(const Raster& r, const Bytes& plte = {}, const Bytes& trns = {}, bool interlaced = false)
{
    PngWriter w;
    w.ihdr(r, interlaced);
    if(!plte.empty())
        w.chunk("PLTE", plte);
    if(!trns.empty())
        w.chunk("tRNS", trns);
    w.image(r, interlaced).iend();
    return w.bytes();
}

} // namespace pngfixture
