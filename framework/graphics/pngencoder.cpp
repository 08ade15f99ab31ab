/*
 * Compresses an RGBA picture twice in memory and writes the shorter result as a PNG. save_png
 * feeds each row to two Deflater objects: one gets it unfiltered, the other gets the candidate
 * from filterRow with the lowest weight. Once both streams are finished, shrinkWindow adjusts the
 * header of the chosen one, and writeChunk wraps it in chunks. The stream is not touched before a
 * usable result exists, so giving up early leaves no partial file.
 */
#include <framework/graphics/pngencoder.h>
#include <framework/graphics/pngrows.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t kPixelBytes = 4;
constexpr size_t kMaxIdatBytes = 32768;
constexpr int kFilterCount = 5;

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void writeChunk(std::ostream& out, const char* type, const uint8_t* data, size_t length)
{
    uint8_t head[8];
    putBe32(head, uint32_t(length));
    std::memcpy(head + 4, type, 4);
    // The checksum covers the type and the data but not the length field.
    uLong crc = crc32(0, head + 4, 4);
    // crc32 returns its initial value for a null buffer, so calling it for the empty IEND chunk
    // would lose the checksum of the type.
    if(length > 0)
        crc = crc32(crc, data, uInt(length));
    uint8_t tail[4];
    putBe32(tail, uint32_t(crc));
    out.write(reinterpret_cast<const char*>(head), 8);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
    out.write(reinterpret_cast<const char*>(tail), 4);
}

// A level-9 zlib stream writing into a buffer of a fixed size.
class Deflater
{
public:
    // The caller keeps ownership of out, which must outlive this object.
    Deflater(int strategy, uint8_t* out, size_t outSize) : m_out(out), m_outSize(outSize)
    {
        m_ok = deflateInit2(&m_stream, 9, Z_DEFLATED, 15, 8, strategy) == Z_OK;
    }
    ~Deflater()
    {
        // A stream whose initialisation failed, or that failed later and cleared m_ok, is not
        // ended here.
        if(m_ok)
            deflateEnd(&m_stream);
    }
    // A copy would share zlib's internal state and end it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ok() const { return m_ok; }
    void feed(const uint8_t* data, size_t length) { run(data, length, Z_NO_FLUSH); }
    // True when the whole stream fitted the buffer.
    bool finish()
    {
        run(nullptr, 0, Z_FINISH);
        return m_ok && m_finished;
    }
    size_t size() const { return m_written; }

private:
    // Deflates length bytes; the input and output are handed to zlib in pieces it can count.
    void run(const uint8_t* data, size_t length, int flush)
    {
        // Calls after a failure or after the end do nothing, so a caller can feed every row and
        // check only the result of finish.
        if(!m_ok || m_finished)
            return;
        m_stream.next_in = const_cast<Bytef*>(data);
        for(;;) {
            // zlib counts in uInt, which can be narrower than size_t.
            const size_t in = std::min<size_t>(length, UINT_MAX);
            const size_t room = std::min<size_t>(m_outSize - m_written, UINT_MAX);
            if(room == 0) {
                m_ok = false; // the output outgrew its buffer
                return;
            }
            m_stream.avail_in = uInt(in);
            m_stream.next_out = m_out + m_written;
            m_stream.avail_out = uInt(room);
            // The caller's flush goes only with the last piece of input; Z_FINISH on an earlier
            // piece would end the stream too soon.
            const int status = deflate(&m_stream, in == length ? flush : Z_NO_FLUSH);
            // avail_in and avail_out now hold what was left over, so the differences are what was
            // used. next_in has been advanced by zlib itself and is not set again.
            length -= in - m_stream.avail_in;
            m_written += room - m_stream.avail_out;
            if(status == Z_STREAM_END) {
                m_finished = true;
                return;
            }
            // Z_BUF_ERROR only means that no progress was possible with this input and room, so it
            // does not end the stream.
            if(status != Z_OK && status != Z_BUF_ERROR) {
                m_ok = false;
                return;
            }
            // Spare output room shows that zlib has nothing more to hand over for now. With the
            // room used up, the loop goes round again to collect the rest.
            if(length == 0 && flush != Z_FINISH && m_stream.avail_out > 0)
                return;
        }
    }

    z_stream m_stream{};
    uint8_t* m_out;
    size_t m_outSize;
    size_t m_written = 0;
    bool m_ok = false;
    bool m_finished = false;
};

// A byte's weight when choosing filters: its distance from zero as a signed byte.
unsigned weight(uint8_t b)
{
    // 1 and 255 both weigh 1, and 128 weighs the most.
    return b <= 127 ? b : 256u - b;
}

// Filters the row with filter type f into out (without the type byte) and returns the row's
// weight, stopping once it reaches limit since the filter can no longer win.
unsigned long filterRow(int f, const uint8_t* cur, const uint8_t* prev, size_t length, uint8_t* out,
                        unsigned long limit)
{
    unsigned long sum = 0;
    // An early stop leaves out partly filled; the sum is then at least limit, so the caller never
    // picks that row.
    for(size_t i = 0; i < length && sum < limit; ++i) {
        const int left = i >= kPixelBytes ? cur[i - kPixelBytes] : 0;
        const int up = prev ? prev[i] : 0;
        const int upLeft = prev && i >= kPixelBytes ? prev[i - kPixelBytes] : 0;
        int predictor = 0;
        switch(f) {
        case 1: predictor = left; break;
        case 2: predictor = up; break;
        case 3: predictor = (left + up) >> 1; break;
        case 4: predictor = pngrows::paeth(left, up, upLeft); break;
        default: break;
        }
        // The difference wraps modulo 256, and a decoder's addition wraps back: 3 with predictor 5
        // gives 254, which weighs 2.
        out[i] = uint8_t(cur[i] - predictor);
        sum += weight(out[i]);
    }
    return sum;
}

// Lowers the zlib header's window to the smallest one of at least 256 bytes that still covers
// the whole uncompressed data, and recomputes the header check bits.
void shrinkWindow(uint8_t* header, size_t size, uint64_t dataBytes)
{
    if(size < 2 || (header[0] & 0x0f) != 8 || (header[0] >> 4) > 7)
        return;
    unsigned info = 0;
    // For 1000 bytes, 256 and 512 are too small and 1024 is enough, so info stops at 2 and the
    // first byte becomes 0x28. The window is never raised above the one already declared.
    while(info < (header[0] >> 4u) && (uint64_t(1) << (info + 8)) < dataBytes)
        ++info;
    header[0] = uint8_t(info << 4 | 8);
    const unsigned flags = header[1] & 0xe0;
    // The low five bits make the two header bytes, read as one number, a multiple of 31. With 0x28
    // and flags 0xc0 that is 10432, remainder 16, so 15 is added. The outer modulo turns 31 into 0
    // when nothing is needed.
    header[1] = uint8_t(flags + (31 - (header[0] * 256u + flags) % 31) % 31);
}

} // namespace

void save_png(std::ostream& out, uint32_t width, uint32_t height, int channels, const uint8_t* pixels)
{
    // Unsupported or empty input ends here with nothing written.
    if(channels != int(kPixelBytes) || width == 0 || height == 0 || !pixels)
        return;
    const size_t rowLength = size_t(width) * kPixelBytes;
    const uint64_t m = uint64_t(height) * (rowLength + 1);
    // Leaves a margin for data that does not compress: a 10 by 2 picture has m = 82 and gets 82 +
    // 11 + 2 + 11 = 106 bytes. A stream that still outgrows this makes its finish return false.
    const uint64_t bound = m + (m + 7) / 8 + (m + 63) / 64 + 11;
    if(bound > SIZE_MAX / 2)
        return;

    // One slot per filter type, each with its type byte in front, so the winning row can be fed
    // without filtering it again.
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[kFilterCount * (rowLength + 1)]);
    std::unique_ptr<uint8_t[]> outA(new (std::nothrow) uint8_t[size_t(bound)]);
    std::unique_ptr<uint8_t[]> outB(new (std::nothrow) uint8_t[size_t(bound)]);
    if(!rows || !outA || !outB)
        return;
    Deflater plain(Z_DEFAULT_STRATEGY, outA.get(), size_t(bound));
    Deflater filtered(Z_FILTERED, outB.get(), size_t(bound));
    if(!plain.ok() || !filtered.ok())
        return;

    const uint8_t noneType = 0;
    for(uint32_t y = 0; y < height; ++y) {
        const uint8_t* cur = pixels + size_t(y) * rowLength;
        const uint8_t* prev = y > 0 ? cur - rowLength : nullptr;
        plain.feed(&noneType, 1);
        plain.feed(cur, rowLength);

        int best = 0;
        unsigned long bestSum = ULONG_MAX;
        // Above the first row everything counts as zero, so Up would repeat None and Paeth would
        // repeat Sub; Average is not tried there.
        const int tried = y == 0 ? 2 : kFilterCount;
        for(int f = 0; f < tried; ++f) {
            uint8_t* row = rows.get() + size_t(f) * (rowLength + 1);
            row[0] = uint8_t(f);
            const unsigned long sum = filterRow(f, cur, prev, rowLength, row + 1, bestSum);
            // On a tie the lower filter type stays.
            if(sum < bestSum) {
                best = f;
                bestSum = sum;
            }
        }
        filtered.feed(rows.get() + size_t(best) * (rowLength + 1), rowLength + 1);
    }

    // Both streams are finished before the choice, as their sizes are complete only then.
    const bool plainOk = plain.finish();
    const bool filteredOk = filtered.finish();
    if(!plainOk && !filteredOk)
        return;
    const bool usePlain = plainOk && (!filteredOk || plain.size() <= filtered.size());
    uint8_t* data = usePlain ? outA.get() : outB.get();
    const size_t size = usePlain ? plain.size() : filtered.size();
    // Has to come before the chunks are written, since their checksums cover these bytes. The
    // checksum at the end of the zlib stream covers only the uncompressed data and stays valid.
    shrinkWindow(data, size, m);

    uint8_t ihdr[13];
    putBe32(ihdr, width);
    putBe32(ihdr + 4, height);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 6;  // RGBA
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // adaptive filters
    ihdr[12] = 0; // not interlaced
    out.write(reinterpret_cast<const char*>(kSignature), sizeof(kSignature));
    writeChunk(out, "IHDR", ihdr, sizeof(ihdr));
    // The stream may be cut at any byte: 70000 bytes become chunks of 32768, 32768 and 4464.
    for(size_t at = 0; at < size; at += kMaxIdatBytes)
        writeChunk(out, "IDAT", data + at, std::min(kMaxIdatBytes, size - at));
    writeChunk(out, "IEND", nullptr, 0);
}
