#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <zlib.h>

struct libdeflate_decompressor;

/// Inflates one frame's zlib stream a row at a time. Once the data ends or turns out corrupt, the
/// rows still asked for are zero bytes: filter None and all-zero samples.
///
/// A stream that inflates to exactly the frame's size in one go is done so by libdeflate (faster
/// than zlib's streaming inflate); zlib serves the rest (short, long, damaged or unusual streams),
/// so that the rows are the same either way.
class PngInflater
{
public:
    PngInflater();
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    bool ok() const { return m_ok; }

    /// Starts on a whole stream whose rows add up to frameBytes. The stream must stay alive and
    /// unchanged while rows are read.
    void start(const std::vector<uint8_t>& in, uint64_t frameBytes);
    /// The next size bytes, writable: inside the frame inflated at start, or inflated into
    /// scratch (of at least size bytes) when zlib streams this one.
    uint8_t* read(uint8_t* scratch, size_t size);

private:
    bool inflateWhole(const std::vector<uint8_t>& in, uint64_t frameBytes);
    uint8_t* wholeBuffer(size_t size);

    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
    libdeflate_decompressor* m_decompressor = nullptr;
    // The frame inflated in one go (m_wholeBytes of it), and where the next row starts.
    uint8_t* m_wholeBuffer = nullptr;
    size_t m_wholeBytes = 0;
    size_t m_at = 0;
    // The buffer of a frame too large for the one kept between pictures.
    std::unique_ptr<uint8_t[]> m_own;
    size_t m_ownCapacity = 0;
};
