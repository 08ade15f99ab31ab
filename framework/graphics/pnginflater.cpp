#include <framework/graphics/pnginflater.h>

#include <cstring>

#include <libdeflate.h>

namespace {

// Frames up to this size are inflated whole; larger ones stream through zlib row by row and so
// never need a buffer of their own.
constexpr uint64_t kMaxWholeBytes = uint64_t(64) << 20;

// libdeflate ignores the window size of the header and has no preset dictionaries, so only the
// plain header (deflate, 32 KiB window, no dictionary) is left to it: there both inflaters give
// the same bytes.
bool plainZlibHeader(const std::vector<uint8_t>& in)
{
    return in.size() >= 2 && in[0] == 0x78 && (in[1] & 0x20) == 0 && (in[0] * 256 + in[1]) % 31 == 0;
}

// The buffer of whole frames, kept from one picture to the next: a fresh one of a few megabytes
// per picture costs more in page faults than the inflating saves. Up to kKeptBytes stay
// allocated; a larger frame gets a buffer of its own for the time of its decoding.
constexpr size_t kKeptBytes = size_t(16) << 20;

std::vector<uint8_t>& keptBuffer()
{
    static thread_local std::vector<uint8_t> buffer;
    return buffer;
}

} // namespace

uint8_t* PngInflater::wholeBuffer(size_t size)
{
    std::vector<uint8_t>& kept = keptBuffer();
    if(size <= kKeptBytes) {
        if(kept.size() < size)
            kept.resize(size);
        return kept.data();
    }
    if(m_ownCapacity < size) {
        m_own.reset(new uint8_t[size]);
        m_ownCapacity = size;
    }
    return m_own.get();
}

PngInflater::PngInflater()
{
    m_ok = inflateInit(&m_stream) == Z_OK;
    m_decompressor = libdeflate_alloc_decompressor();
}

PngInflater::~PngInflater()
{
    if(m_ok)
        inflateEnd(&m_stream);
    if(m_decompressor)
        libdeflate_free_decompressor(m_decompressor);
}

void PngInflater::start(const std::vector<uint8_t>& in, uint64_t frameBytes)
{
    m_wholeBytes = 0;
    m_at = 0;
    if(inflateWhole(in, frameBytes))
        return;
    inflateReset(&m_stream);
    m_stream.next_in = const_cast<Bytef*>(in.data());
    m_stream.avail_in = uInt(in.size());
    m_ended = false;
}

bool PngInflater::inflateWhole(const std::vector<uint8_t>& in, uint64_t frameBytes)
{
    if(!m_decompressor || frameBytes == 0 || frameBytes > kMaxWholeBytes || !plainZlibHeader(in))
        return false;
    uint8_t* whole = wholeBuffer(size_t(frameBytes));
    size_t inBytes = 0, outBytes = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(m_decompressor, in.data(), in.size(), whole,
                                                                   size_t(frameBytes), &inBytes, &outBytes);
    if(result != LIBDEFLATE_SUCCESS || outBytes != frameBytes)
        return false;
    m_wholeBuffer = whole;
    m_wholeBytes = outBytes;
    return true;
}

uint8_t* PngInflater::read(uint8_t* scratch, size_t size)
{
    if(m_wholeBytes > 0) {
        if(m_wholeBytes - m_at >= size) {
            uint8_t* row = m_wholeBuffer + m_at;
            m_at += size;
            return row;
        }
        std::memset(scratch, 0, size);
        return scratch;
    }
    m_stream.next_out = scratch;
    m_stream.avail_out = uInt(size);
    while(!m_ended && m_stream.avail_out > 0)
        m_ended = inflate(&m_stream, Z_NO_FLUSH) != Z_OK;
    std::memset(m_stream.next_out, 0, m_stream.avail_out);
    return scratch;
}
