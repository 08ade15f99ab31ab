/*
 * Plays a sound by decoding it piece by piece into four buffers queued on the OpenAL source. play
 * fills the queue and starts the source; update then takes back the buffers that the source has
 * finished, refills them and queues them again until the file ends. If there is no file yet, play
 * only sets m_waitingFile, and setSoundFile starts the sound when the file arrives. Streams decode
 * into one shared memory block, so fragments must be handled one at a time on one thread.
 */
#include <framework/sound/streamsoundsource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <framework/core/logger.h>
#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>
#include <framework/stdext/format.h>

namespace {

// Twice a fragment, since down-mixing halves the data: 204800 stereo bytes become 102400 mono
// bytes, a full kFragmentSize.
constexpr int kDownMixCapacity = 2 * StreamSoundSource::kFragmentSize;

// One decode buffer for every stream, made on first use (main thread only).
char* decodeBuffer()
{
    static const std::unique_ptr<char[]> buffer(new char[kDownMixCapacity]);
    return buffer.get();
}

} // namespace

// A frame is four bytes, two per channel. With 8 bytes and DownMixRight, bytes 2-3 move to 0-1 and
// bytes 6-7 to 2-3, and 4 is returned. The first left sample is copied onto itself, which memmove
// allows.
int StreamSoundSource::downMix(char* data, int size, DownMix mode)
{
    const int frames = size / 4;
    const int channel = mode == DownMixLeft ? 0 : 1;
    for(int i = 0; i < frames; ++i)
        std::memmove(data + 2 * i, data + 4 * i + 2 * channel, 2);
    return frames * 2;
}

StreamSoundSource::StreamSoundSource()
{
    for(SoundBufferPtr& buffer : m_buffers)
        buffer = SoundBufferPtr(new SoundBuffer);
}

StreamSoundSource::~StreamSoundSource()
{
    m_playing = false;
    if(!m_waitingFile) {
        SoundSource::stop();
        unqueueBuffers();
    }
    for(SoundBufferPtr& buffer : m_buffers)
        buffer = nullptr;
    m_soundFile = nullptr;
}

void StreamSoundSource::setSoundFile(const SoundFilePtr& soundFile)
{
    m_soundFile = soundFile;
    if(m_waitingFile) {
        m_waitingFile = false;
        play();
    }
}

void StreamSoundSource::play()
{
    m_playing = true;
    if(!m_soundFile) {
        m_waitingFile = true;
        return;
    }
    if(m_eof) {
        m_soundFile->reset();
        m_eof = false;
    }
    queueBuffers();
    SoundSource::play();
}

void StreamSoundSource::stop()
{
    m_playing = false;
    if(m_waitingFile)
        return;
    // OpenAL unqueues only processed buffers, and stopping the source marks its whole queue as
    // processed, so the stop comes first.
    SoundSource::stop();
    unqueueBuffers();
}

void StreamSoundSource::queueBuffers()
{
    ALint queued = 0;
    alGetSourcei(m_sourceId, AL_BUFFERS_QUEUED, &queued);
    if(queued > kBufferCount - 1 || queued < 0)
        return;
    for(int i = 0; i < kBufferCount - queued; ++i) {
        if(!fillBufferAndQueue(m_buffers[i]->getBufferId()))
            break;
    }
}

void StreamSoundSource::unqueueBuffers()
{
    ALint queued = 0;
    alGetSourcei(m_sourceId, AL_BUFFERS_QUEUED, &queued);
    for(ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_sourceId, 1, &buffer);
    }
}

int StreamSoundSource::fillDecodeBuffer(char* data, int capacity)
{
    int filled = 0;
    bool resetWithoutData = false;
    while(true) {
        const int got = m_soundFile->read(data + filled, capacity - filled);
        // A decoder error counts as the end of the data; the count never moves backwards.
        if(got > 0)
            filled += std::min(got, capacity - filled);
        if(filled >= capacity)
            break;
        // A looping stream starts over, unless the file gave nothing since the last start.
        if(m_looping && got >= 0 && !(got == 0 && resetWithoutData)) {
            // Two empty reads with a reset between them end the loop; without this flag an empty
            // looping file would spin here forever.
            resetWithoutData = got == 0;
            m_soundFile->reset();
            continue;
        }
        // Without looping, a short read leads here, so a decoder must fill the request while it
        // has data. A sound of 250000 bytes gives fragments of 102400, 102400 and 45200, and the
        // third sets m_eof.
        m_eof = true;
        break;
    }
    return filled;
}

bool StreamSoundSource::fillBufferAndQueue(ALuint buffer)
{
    if(m_waitingFile || !m_soundFile)
        return false;

    ALenum format = m_soundFile->getSampleFormat();
    char* data = decodeBuffer();
    int filled = fillDecodeBuffer(data, m_downMix != NoDownMix ? kDownMixCapacity : kFragmentSize);
    if(filled <= 0)
        return false;

    if(format == AL_FORMAT_STEREO16 && m_downMix != NoDownMix) {
        filled = downMix(data, filled, m_downMix);
        format = AL_FORMAT_MONO16;
    }

    // alBufferData copies the bytes, so the shared decode buffer is free again for the next
    // fragment.
    alBufferData(buffer, format, data, filled, m_soundFile->getRate());
    ALenum error = alGetError();
    if(error != AL_NO_ERROR)
        g_logger.error(
            stdext::format("unable to refill audio buffer for '%s': %s", m_soundFile->getName(), alGetString(error)));

    alSourceQueueBuffers(m_sourceId, 1, &buffer);
    error = alGetError();
    if(error != AL_NO_ERROR)
        g_logger.error(
            stdext::format("unable to queue audio buffer for '%s': %s", m_soundFile->getName(), alGetString(error)));

    // The last, short fragment is queued and still answers false, which ends the refill loops of
    // the callers.
    return filled >= kFragmentSize && !m_eof;
}

void StreamSoundSource::update()
{
    if(m_waitingFile)
        return;

    // A fade-out that ends here calls the virtual stop, which clears m_playing and empties the
    // queue, so the rest of this method finds nothing to do.
    SoundSource::update();

    ALint processed = 0;
    alGetSourcei(m_sourceId, AL_BUFFERS_PROCESSED, &processed);
    for(ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_sourceId, 1, &buffer);
        if(!fillBufferAndQueue(buffer))
            break;
    }

    if(isBuffering() || !m_playing)
        return;

    // The source ran dry although it should play.
    if(!m_looping && m_eof) {
        stop();
        return;
    }
    if(m_looping && processed > 0) {
        play();
        return;
    }
    // Restarted at once: the buffers refilled above are queued on a stopped source, which
    // counts them as processed, so waiting a turn would refill them again unheard.
    logTraceError("audio buffer underrun");
    play();
}
