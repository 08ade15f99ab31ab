/*
 * Decodes Ogg Vorbis data to 16-bit PCM, with vorbisfile pulling its bytes from a FileStream
 * through four C callbacks. prepareOgg must succeed before the format fields mean anything; read
 * then delivers samples in sequence and reset returns to the first one. m_opened records whether
 * the decoder holds resources, and it guards reading, rewinding and cleanup.
 */
#include <framework/sound/oggsoundfile.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace {

// The callbacks run inside the C decoder: no exception may leave them.

size_t readStream(void* ptr, size_t size, size_t count, void* source)
{
    try {
        // The limits keep the casts to 32 bits from cutting off a larger value.
        if(size == 0 || size > UINT32_MAX || count > UINT32_MAX)
            return 0;
        return static_cast<FileStream*>(source)->read(ptr, static_cast<uint32>(size), static_cast<uint32>(count));
    } catch(const std::exception&) {
        return 0;
    }
}

int seekStream(void* source, ogg_int64_t offset, int whence)
{
    try {
        auto* file = static_cast<FileStream*>(source);
        int64 position;
        switch(whence) {
        case SEEK_SET: position = offset; break;
        // From position 100, an offset of -20 gives 80. The 64-bit sum can go below zero and be
        // refused below instead of wrapping.
        case SEEK_CUR: position = static_cast<int64>(file->tell()) + offset; break;
        case SEEK_END: position = static_cast<int64>(file->size()) + offset; break;
        default: return -1;
        }
        // A position equal to the size is allowed, since vorbisfile seeks to the end to find the
        // length.
        if(position < 0 || position > static_cast<int64>(file->size()))
            return -1;
        file->seek(static_cast<uint32>(position));
        return 0;
    } catch(const std::exception&) {
        return -1;
    }
}

int closeStream(void* source)
{
    try {
        static_cast<FileStream*>(source)->close();
    } catch(const std::exception&) {}
    return 0;
}

long tellStream(void* source)
{
    try {
        return static_cast<long>(static_cast<FileStream*>(source)->tell());
    } catch(const std::exception&) {
        return -1;
    }
}

} // namespace

OggSoundFile::OggSoundFile(const FileStreamPtr& fileStream) : SoundFile(fileStream)
{
    std::memset(&m_vorbisFile, 0, sizeof(m_vorbisFile));
}

OggSoundFile::~OggSoundFile()
{
    // ov_clear calls closeStream on the raw stream pointer, so it must run before m_file is
    // released.
    if(m_opened)
        ov_clear(&m_vorbisFile);
    m_file = nullptr;
}

bool OggSoundFile::prepareOgg()
{
    const ov_callbacks callbacks = {readStream, seekStream, closeStream, tellStream};
    // A failed open leaves nothing for ov_clear to release.
    m_opened = ov_open_callbacks(m_file.get(), &m_vorbisFile, nullptr, 0, callbacks) == 0;
    const vorbis_info* info = m_opened ? ov_info(&m_vorbisFile, -1) : nullptr;
    const ogg_int64_t samples = info ? ov_pcm_total(&m_vorbisFile, -1) : -1;
    // Bytes per sample times channels times samples: 44100 stereo samples take 2 * 2 * 44100 =
    // 176400 bytes.
    const int64 size = samples < 0 ? -1 : int64(16 / 8) * info->channels * samples;
    // The total must fit the int m_size. After a refusal here m_opened may still be true, so the
    // destructor releases the decoder.
    if(!info || size < 0 || size > INT_MAX) {
        g_logger.error(stdext::format("ogg file not supported: %s", getName()));
        return false;
    }
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    m_bitsPerSample = 16;
    m_size = static_cast<int>(size);
    return true;
}

int OggSoundFile::read(void* buffer, int bufferSize)
{
    if(!m_opened)
        return 0;
    char* out = static_cast<char*>(buffer);
    int total = 0;
    // One ov_read call may return far less than asked for, so the loop goes on until the buffer is
    // full or the data ends.
    while(total < bufferSize) {
        int bitstream = 0;
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples, matching
        // m_bitsPerSample.
        const long got = ov_read(&m_vorbisFile, out + total, bufferSize - total, 0, 2, 1, &bitstream);
        if(got <= 0 || got > bufferSize - total)
            break;
        total += static_cast<int>(got);
    }
    return total;
}

void OggSoundFile::reset()
{
    if(m_opened)
        ov_pcm_seek(&m_vorbisFile, 0);
}
