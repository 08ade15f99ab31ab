/*
 * Decodes PNG and APNG streams into full RGBA canvases, composing each animation frame from what
 * the ones before it left. After the header, chunks are handled in file order: image data is only
 * gathered, and the frame it belongs to is drawn when the next fcTL or the IEND shows that it is
 * complete. Drawing inflates the gathered bytes, undoes the row filters, converts to RGBA and
 * copies or blends into the current slot. What PLTE, tRNS and acTL set must therefore arrive
 * before that moment. Chunk CRCs are skipped, not compared.
 */
#include <framework/graphics/apngloader.h>
#include <framework/graphics/pnginflater.h>
#include <framework/graphics/pngrows.h>
#include <framework/graphics/pngunfilter.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <span>

namespace {

using namespace pngrows;

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Limits that keep a hostile file from asking for unbounded memory.
constexpr uint32_t kMaxSide = 16384;
// A canvas of 1024 x 1024 takes 4 MiB, so 64 slots fit, which is 63 frames and slot 0.
constexpr uint64_t kMaxCanvasBytes = uint64_t(256) << 20; // all slots together
constexpr uint32_t kMaxFrames = 65535;

enum DisposeOp : uint8_t { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
enum BlendOp : uint8_t { BlendSource = 0, BlendOver = 1 };

struct FrameControl
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t dispose = DisposeNone;
    uint8_t blend = BlendSource;
};

// One interlace pass: where its pixels start in the frame and how far apart they lie.
struct Pass
{
    uint32_t x, y, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kProgressive[1] = {{0, 0, 1, 1}};

// Counts the positions start, start + step and so on below size, rounding up: size 10, start 4,
// step 8 gives 13 / 8 = 1, the pixel at 4. A frame too small to reach start has none, and the test
// also keeps the subtraction from wrapping.
uint32_t passLength(uint32_t size, uint32_t start, uint32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

bool isLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One byte at least, as calloc may return null for zero bytes and allocateSlots takes null for a
// failure.
uint8_t* callocBytes(uint64_t n)
{
    return static_cast<uint8_t*>(std::calloc(size_t(std::max<uint64_t>(n, 1)), 1));
}

// Source-over on colours not multiplied by alpha, in integers. v is the resulting alpha times 255,
// and the colours are weighted by sa * 255 and u, which add up to v. With sa 128, da 255, source
// 200 and target 100: u = 32385, v = 65025, and the colour is 9766500 / 65025 = 150.
void blendOver(uint8_t* dst, const uint8_t* src)
{
    const unsigned sa = src[3];
    const unsigned da = dst[3];
    if(sa == 0)
        return;
    // An opaque source or an empty target needs no mixing, and with both alphas above zero v
    // cannot be zero below.
    if(sa == 255 || da == 0) {
        std::memcpy(dst, src, 4);
        return;
    }
    const unsigned u = (255 - sa) * da;
    const unsigned v = 65025 - (255 - da) * (255 - sa);
    for(int c = 0; c < 3; ++c)
        dst[c] = uint8_t((sa * 255 * src[c] + u * dst[c]) / v);
    dst[3] = uint8_t(v / 255);
}

class ApngDecoder
{
public:
    explicit ApngDecoder(std::istream& in) : m_in(in) {}

    int decode(DecodedPng& out);

private:
    // Next goes on to the following chunk, Stop ends at damaged or missing input with what is
    // drawn so far, Done follows IEND, and Reject is the one step that makes decode fail.
    enum class Step { Next, Stop, Done, Reject };

    // Reads a chunk's data piece by piece and skips what its handler leaves, then the CRC.
    class Chunk
    {
    public:
        Chunk(std::istream& in, uint32_t length) : m_in(in), m_left(length) {}
        uint32_t left() const { return m_left; }
        // Gives fewer bytes than asked either at the chunk's end, which is normal, or at the
        // stream's end, which marks the chunk as truncated.
        size_t read(uint8_t* dst, size_t n)
        {
            n = std::min<size_t>(n, m_left);
            m_in.read(reinterpret_cast<char*>(dst), std::streamsize(n));
            const size_t got = size_t(m_in.gcount());
            m_left -= uint32_t(got);
            if(got < n)
                m_truncated = true;
            return got;
        }
        // True when the rest of the data and the CRC were all there.
        bool finish()
        {
            if(m_truncated)
                return false;
            const std::streamsize rest = std::streamsize(m_left) + 4;
            m_in.ignore(rest);
            return m_in.gcount() == rest;
        }

    private:
        std::istream& m_in;
        uint32_t m_left;
        bool m_truncated = false;
    };

    bool readHeader();
    bool allocateSlots(uint64_t slots);
    Step readChunk();
    Step onImageData(Chunk& chunk, bool hasSequence);
    void onPalette(Chunk& chunk);
    void onTransparency(Chunk& chunk);
    Step onAnimationControl(Chunk& chunk);
    Step onFrameControl(Chunk& chunk);
    Step onEnd();

    // k stays below m_slots: acTL allots m_numFrames + 1 slots, and onFrameControl, which moves
    // m_current on by one, refuses more than m_numFrames chunks.
    uint8_t* slot(uint32_t k) { return m_canvas.get() + uint64_t(k) * slotBytes(); }
    uint64_t slotBytes() const { return uint64_t(m_width) * m_height * 4; }
    uint64_t frameDataBytes(uint32_t width, uint32_t height) const;
    void drawPending(uint32_t slotIndex);
    void drawPass(const Pass& pass, uint8_t* canvas);
    void drawDirectRows(uint32_t rows, size_t length, size_t unit, uint8_t* dst, size_t stride);
    void clearRect(uint8_t* canvas, const FrameControl& frame);

    std::istream& m_in;
    PngInflater m_inflater;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_interlaced = false;
    int m_bitsPerPixel = 0;
    SampleFormat m_format;

    CallocBuffer m_canvas;
    uint32_t m_slots = 0;
    uint32_t m_current = 0;
    uint32_t m_defaultSlot = 0;
    bool m_animated = false;
    uint32_t m_numFrames = 1;
    uint32_t m_numPlays = 0;
    uint32_t m_frameControls = 0;
    std::vector<uint16_t> m_delays;

    FrameControl m_pending;
    std::vector<uint8_t> m_compressed;
    uint64_t m_compressedLimit = 0;
    // Rows with their filter bytes for the inflater to fill when it streams: two taking turns as
    // the one being decoded and the one above it, and an all-zero one above a pass's first row.
    std::vector<uint8_t> m_rows[3];
    std::vector<uint8_t> m_rgbaRow;
};

int ApngDecoder::decode(DecodedPng& out)
{
    if(!m_inflater.ok() || !readHeader())
        return -1;

    Step step;
    do
        step = readChunk();
    while(step == Step::Next);
    if(step == Step::Reject)
        return -1;

    // Reached after Stop too, so a cut file still hands over its canvases; a slot that was not
    // reached still holds the zeros from calloc.
    out.pixels = std::move(m_canvas);
    out.width = m_width;
    out.height = m_height;
    out.defaultSlot = m_defaultSlot;
    out.frameControls = m_frameControls;
    out.bpp = 4;
    out.colourType = Rgba;
    out.numFrames = m_numFrames;
    out.numPlays = m_numPlays;
    out.frameDelays = std::move(m_delays);
    out.slotCount = m_slots;
    return 0;
}

bool ApngDecoder::readHeader()
{
    uint8_t head[8 + 8 + 13 + 4];
    m_in.read(reinterpret_cast<char*>(head), 8);
    if(m_in.gcount() != 8 || std::memcmp(head, kSignature, 8) != 0 || m_in.peek() == std::istream::traits_type::eof())
        return false;
    m_in.read(reinterpret_cast<char*>(head + 8), sizeof(head) - 8);
    if(size_t(m_in.gcount()) != sizeof(head) - 8 || be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;

    const uint8_t* ihdr = head + 16;
    m_width = be32(ihdr);
    m_height = be32(ihdr + 4);
    m_format.bitDepth = ihdr[8];
    m_format.colourType = ihdr[9];
    m_interlaced = ihdr[12] == 1;
    if(m_width == 0 || m_height == 0 || m_width > kMaxSide || m_height > kMaxSide)
        return false;

    const unsigned depth = m_format.bitDepth;
    const bool eightOr16 = depth == 8 || depth == 16;
    const bool upTo8 = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    switch(m_format.colourType) {
    case Rgb:
    case GreyAlpha:
    case Rgba:
        if(!eightOr16)
            return false;
        break;
    case Palette:
        if(!upTo8)
            return false;
        break;
    case Grey:
        if(!upTo8 && depth != 16)
            return false;
        break;
    default: return false; // no such colour type: nothing could be drawn
    }

    // A fully opaque grey ramp serves until PLTE and tRNS overwrite it; entries that a short chunk
    // does not cover keep these values.
    for(int i = 0; i < 256; ++i) {
        m_format.palette[i][0] = m_format.palette[i][1] = m_format.palette[i][2] = uint8_t(i);
        m_format.alphaTable[i] = 255;
    }

    m_bitsPerPixel = channelsOf(m_format.colourType) * int(depth);
    // The most a frame's compressed data can take: deflate's worst case over the whole image.
    const uint64_t n = frameDataBytes(m_width, m_height);
    // For 100 x 100 pixels of 8-bit RGBA, n is 100 * 401 = 40100 and the limit is 40100 + 5013 +
    // 627 + 11 = 45751 bytes.
    m_compressedLimit = n + (n + 7) / 8 + (n + 63) / 64 + 11;
    m_pending.width = m_width;
    m_pending.height = m_height;
    // Sized for the full width: onFrameControl refuses a frame that reaches past the canvas, so no
    // row of a frame or pass is longer.
    for(auto& row : m_rows)
        row.resize(rowBytes(m_width, m_bitsPerPixel) + 1);
    m_rgbaRow.resize(size_t(m_width) * 4);
    return allocateSlots(1);
}

uint64_t ApngDecoder::frameDataBytes(uint32_t width, uint32_t height) const
{
    uint64_t total = 0;
    for(const Pass& pass : m_interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kProgressive)) {
        const uint32_t w = passLength(width, pass.x, pass.dx);
        const uint32_t h = passLength(height, pass.y, pass.dy);
        // A pass without pixels has no rows in the data, not even filter bytes: an interlaced 1 x
        // 1 image has just the first pass.
        if(w > 0 && h > 0)
            total += uint64_t(h) * (rowBytes(w, m_bitsPerPixel) + 1);
    }
    return total;
}

bool ApngDecoder::allocateSlots(uint64_t slots)
{
    // The product cannot wrap: at most 65536 slots of at most 2^30 bytes stay within 2^46.
    if(slots * slotBytes() > kMaxCanvasBytes)
        return false;
    m_canvas.reset(callocBytes(slots * slotBytes()));
    m_slots = uint32_t(slots);
    m_current = 0;
    return m_canvas != nullptr;
}

ApngDecoder::Step ApngDecoder::readChunk()
{
    uint8_t head[8];
    m_in.read(reinterpret_cast<char*>(head), 8);
    if(m_in.gcount() != 8)
        return Step::Stop;
    const char* type = reinterpret_cast<const char*>(head + 4);
    // Four letters are the sign that the stream is still in step with the chunks; anything else
    // ends the decode rather than being skipped by a meaningless length.
    if(!std::all_of(head + 4, head + 8, isLetter))
        return Step::Stop;

    Chunk chunk(m_in, be32(head));
    Step step = Step::Next;
    if(std::memcmp(type, "IDAT", 4) == 0)
        step = onImageData(chunk, false);
    else if(std::memcmp(type, "fdAT", 4) == 0)
        step = onImageData(chunk, true);
    else if(std::memcmp(type, "PLTE", 4) == 0)
        onPalette(chunk);
    else if(std::memcmp(type, "tRNS", 4) == 0)
        onTransparency(chunk);
    else if(std::memcmp(type, "acTL", 4) == 0)
        step = onAnimationControl(chunk);
    else if(std::memcmp(type, "fcTL", 4) == 0)
        step = onFrameControl(chunk);
    else if(std::memcmp(type, "IEND", 4) == 0)
        return onEnd();

    if(step != Step::Next)
        return step;
    // Handlers may leave data unread; finish skips it together with the CRC, so that the next read
    // starts at a chunk header.
    if(!chunk.finish() || m_in.peek() == std::istream::traits_type::eof())
        return Step::Stop;
    return Step::Next;
}

// IDAT and fdAT differ only in the sequence number in front, which is read and dropped.
// Consecutive chunks append to one compressed stream, so the limit counts all of a frame's chunks
// together.
ApngDecoder::Step ApngDecoder::onImageData(Chunk& chunk, bool hasSequence)
{
    if(hasSequence) {
        uint8_t sequence[4];
        if(chunk.left() < 4)
            return Step::Reject;
        if(chunk.read(sequence, 4) < 4)
            return Step::Stop;
    }
    const size_t have = m_compressed.size();
    if(have + uint64_t(chunk.left()) > m_compressedLimit)
        return Step::Reject;
    // Grown by what actually arrives, not by what the length field claims.
    uint8_t block[65536];
    while(chunk.left() > 0) {
        const size_t got = chunk.read(block, sizeof(block));
        if(got == 0)
            break;
        m_compressed.insert(m_compressed.end(), block, block + got);
    }
    return Step::Next;
}

void ApngDecoder::onPalette(Chunk& chunk)
{
    uint8_t bytes[768];
    const size_t got = chunk.read(bytes, sizeof(bytes));
    std::memcpy(m_format.palette, bytes, got);
}

void ApngDecoder::onTransparency(Chunk& chunk)
{
    // Zeroed, so that a chunk shorter than the colour key reads as zeros.
    uint8_t bytes[256] = {};
    const size_t got = chunk.read(bytes, sizeof(bytes));
    std::memcpy(m_format.alphaTable, bytes, got);
    if(m_format.colourType == Grey)
        m_format.transparent[0] = be16(bytes);
    else if(m_format.colourType == Rgb)
        for(int i = 0; i < 3; ++i)
            m_format.transparent[i] = be16(bytes + 2 * i);
    m_format.hasTransparency = true;
}

ApngDecoder::Step ApngDecoder::onAnimationControl(Chunk& chunk)
{
    uint8_t bytes[8];
    if(m_animated || chunk.left() < 8)
        return Step::Reject;
    if(chunk.read(bytes, 8) < 8)
        return Step::Stop;
    m_numFrames = be32(bytes);
    m_numPlays = be32(bytes + 4);
    // Replacing the canvas loses nothing, since drawing waits for a fcTL, which needs acTL first,
    // or for IEND. Image data gathered before this chunk is kept.
    if(m_numFrames > kMaxFrames || !allocateSlots(uint64_t(m_numFrames) + 1))
        return Step::Reject;
    m_animated = true;
    m_delays.assign(m_numFrames, 0);
    return Step::Next;
}

ApngDecoder::Step ApngDecoder::onFrameControl(Chunk& chunk)
{
    uint8_t bytes[26];
    if(!m_animated || m_frameControls >= m_numFrames || chunk.left() < 26)
        return Step::Reject;
    // A file cut inside the chunk still gets the pending frame drawn, as it would be before
    // any field of the new frame is needed.
    const bool truncated = chunk.read(bytes, 26) < 26;

    FrameControl frame;
    frame.width = be32(bytes + 4);
    frame.height = be32(bytes + 8);
    frame.x = be32(bytes + 12);
    frame.y = be32(bytes + 16);
    const uint16_t delayNum = be16(bytes + 20);
    const uint16_t delayDen = be16(bytes + 22);
    frame.dispose = bytes[24];
    frame.blend = bytes[25];
    // The sums are 64-bit so that a large offset cannot wrap round into the canvas; drawPass and
    // clearRect rely on this test to stay within their slot.
    if(!truncated && (frame.width == 0 || frame.height == 0 || uint64_t(frame.x) + frame.width > m_width ||
                      uint64_t(frame.y) + frame.height > m_height))
        return Step::Reject;

    uint32_t next;
    // The next slot starts from what the pending frame leaves behind. DisposePrevious copies the
    // canvas before the frame is drawn; the other two copy it afterwards, and DisposeBackground
    // then clears the frame's rectangle. The order of copying and drawing is what tells them
    // apart. An unknown value copies nothing, so the next frame starts from transparent black.
    if(!m_compressed.empty()) {
        next = m_current + 1;
        if(m_pending.dispose == DisposePrevious)
            std::memcpy(slot(next), slot(m_current), slotBytes());
        drawPending(m_current);
        if(m_pending.dispose == DisposeNone || m_pending.dispose == DisposeBackground)
            std::memcpy(slot(next), slot(m_current), slotBytes());
        if(m_pending.dispose == DisposeBackground)
            clearRect(slot(next), m_pending);
    } else {
        // Only the first frame may come before any image data: it is the default image.
        if(m_frameControls > 0)
            return Step::Reject;
        m_defaultSlot = 1;
        next = 1;
    }
    m_current = next;
    if(truncated)
        return Step::Stop;

    // In milliseconds, rounded down: 1/30 gives 33. A denominator of 0 counts as hundredths, so
    // 5/0 gives 50.
    const uint32_t denominator = delayDen == 0 ? 100 : delayDen;
    m_delays[m_frameControls] = uint16_t(uint32_t(delayNum) * 1000 / denominator);

    // The first frame has no earlier animation frame to blend with or to return to.
    if(m_frameControls == 0) {
        frame.blend = BlendSource;
        if(frame.dispose == DisposePrevious)
            frame.dispose = DisposeBackground;
    }
    // Without transparency each pixel is opaque and blending would give the same result, so plain
    // copying, with its faster paths in drawPass, is chosen.
    const uint8_t type = m_format.colourType;
    if((type == Grey || type == Rgb || type == Palette) && !m_format.hasTransparency)
        frame.blend = BlendSource;

    ++m_frameControls;
    m_pending = frame;
    m_compressed.clear();
    return Step::Next;
}

ApngDecoder::Step ApngDecoder::onEnd()
{
    // A file whose last frame (or whose image) has no data is refused rather than drawn from
    // a buffer that nothing filled.
    if(m_compressed.empty())
        return Step::Reject;
    drawPending(m_current);
    return Step::Done;
}

void ApngDecoder::drawPending(uint32_t slotIndex)
{
    const uint8_t type = m_format.colourType;
    if(type != Grey && type != Rgb && type != Palette && type != GreyAlpha && type != Rgba)
        return;
    m_inflater.start(m_compressed, frameDataBytes(m_pending.width, m_pending.height));
    uint8_t* canvas = slot(slotIndex);
    // The seven passes lie one after another in the same stream, so they must be read in table
    // order.
    if(m_interlaced)
        for(const Pass& pass : kAdam7)
            drawPass(pass, canvas);
    else
        drawPass(kProgressive[0], canvas);
}

// Inflates and unfilters the rows of one pass of the pending frame, converts them to RGBA and
// blends them into the canvas.
void ApngDecoder::drawPass(const Pass& pass, uint8_t* canvas)
{
    const FrameControl& frame = m_pending;
    const uint32_t columns = passLength(frame.width, pass.x, pass.dx);
    const uint32_t rows = passLength(frame.height, pass.y, pass.dy);
    if(columns == 0 || rows == 0)
        return;
    const size_t length = rowBytes(columns, m_bitsPerPixel);
    // Distance in bytes to the matching byte of the pixel on the left, at least 1: 8 for 16-bit
    // RGBA, 1 for 1-bit grey.
    const size_t unit = size_t(m_bitsPerPixel + 7) / 8;
    const bool over = frame.blend == BlendOver;
    // 8-bit RGBA rows that replace the canvas need no conversion.
    const bool direct = !over && pass.dx == 1 && m_format.colourType == Rgba && m_format.bitDepth == 8;

    // The samples of the row above; all zero above the first row of a pass.
    const uint8_t* above = m_rows[2].data() + 1;
    std::memset(m_rows[2].data(), 0, length + 1);
    const uint64_t firstY = uint64_t(frame.y) + pass.y;
    // The last interlace pass can qualify too, as its dx is 1; its dy of 2 makes the stride two
    // canvas rows.
    if(direct) {
        drawDirectRows(rows, length, unit, canvas + (firstY * m_width + frame.x + pass.x) * 4,
                       size_t(pass.dy) * m_width * 4);
        return;
    }
    for(uint32_t r = 0; r < rows; ++r) {
        // The buffers alternate because the row above must stay intact, already unfiltered, until
        // this one is undone.
        uint8_t* row = m_inflater.read(m_rows[r & 1].data(), length + 1);
        const uint64_t y = firstY + uint64_t(r) * pass.dy;
        uint8_t* dst = canvas + (y * m_width + frame.x + pass.x) * 4;
        unfilterRow(row[0], row + 1, above, length, unit);
        convertRow(m_format, row + 1, columns, m_rgbaRow.data());
        const uint8_t* src = m_rgbaRow.data();
        if(!over && pass.dx == 1)
            std::memcpy(dst, src, size_t(columns) * 4);
        else
            for(uint32_t c = 0; c < columns; ++c, src += 4, dst += size_t(pass.dx) * 4) {
                if(over)
                    blendOver(dst, src);
                else
                    std::memcpy(dst, src, 4);
            }
        above = row + 1;
    }
}

// Rows unfiltered straight into the canvas (stride bytes apart), where the row above is the
// one just drawn. A Paeth row and the row after it are read together: when both are Paeth, they
// are undone side by side.
void ApngDecoder::drawDirectRows(uint32_t rows, size_t length, size_t unit, uint8_t* dst, size_t stride)
{
    const uint8_t* above = m_rows[2].data() + 1;
    for(uint32_t r = 0; r < rows; ++r, dst += stride) {
        const uint8_t* row = m_inflater.read(m_rows[r & 1].data(), length + 1);
        if(row[0] != 4 || r + 1 == rows) {
            unfilterRowTo(row[0], dst, row + 1, above, length, unit);
            above = dst;
            continue;
        }
        const uint8_t* next = m_inflater.read(m_rows[(r + 1) & 1].data(), length + 1);
        uint8_t* below = dst + stride;
        if(next[0] != 4 || !pngunfilter::unfilterPaethPair(dst, below, row + 1, next + 1, above, length, unit)) {
            unfilterRowTo(row[0], dst, row + 1, above, length, unit);
            unfilterRowTo(next[0], below, next + 1, dst, length, unit);
        }
        above = below;
        // The second row is used up as well: with three Paeth rows, r goes from 0 to 1 here and to
        // 2 in the loop header, where the last row is undone alone.
        ++r;
        dst = below;
    }
}

void ApngDecoder::clearRect(uint8_t* canvas, const FrameControl& frame)
{
    for(uint32_t r = 0; r < frame.height; ++r)
        std::memset(canvas + ((uint64_t(frame.y) + r) * m_width + frame.x) * 4, 0, size_t(frame.width) * 4);
}

} // namespace

int load_apng(std::istream& in, DecodedPng& apng)
{
    // Emptied first, since decode fills the result only on success: after -1 it holds no pixels
    // and sizes of 0.
    free_apng(apng);
    ApngDecoder decoder(in);
    return decoder.decode(apng);
}

void free_apng(DecodedPng& apng)
{
    apng = DecodedPng();
}
