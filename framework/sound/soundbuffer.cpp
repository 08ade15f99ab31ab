/*
 * Ties one OpenAL buffer name to the object's lifetime and loads PCM samples into it. The file
 * overload decodes the whole file into memory, then hands the bytes to the raw overload, which
 * does the upload and checks it.
 */
#include <framework/sound/soundbuffer.h>

#include <vector>

#include <framework/core/logger.h>
#include <framework/sound/soundfile.h>
#include <framework/stdext/format.h>

SoundBuffer::SoundBuffer()
{
    alGenBuffers(1, &m_bufferId);
}

SoundBuffer::~SoundBuffer()
{
    alDeleteBuffers(1, &m_bufferId);
}

bool SoundBuffer::fillBuffer(const SoundFilePtr& soundFile)
{
    const ALenum format = soundFile->getSampleFormat();
    if(format == AL_UNDETERMINED) {
        g_logger.error(stdext::format("unable to determine sample format for '%s'", soundFile->getName()));
        return false;
    }
    std::vector<char> samples(static_cast<size_t>(soundFile->getSize()));
    const int got = soundFile->read(samples.data(), soundFile->getSize());
    if(got <= 0) {
        g_logger.error(stdext::format("unable to fill audio buffer data for '%s'", soundFile->getName()));
        return false;
    }
    // Passes the bytes actually read, not getSize(), so a file that decodes short leaves no
    // padding at the end.
    return fillBuffer(format, samples.data(), got, soundFile->getRate());
}

bool SoundBuffer::fillBuffer(ALenum sampleFormat, const void* data, int size, int rate)
{
    alBufferData(m_bufferId, sampleFormat, data, size, rate);
    // alBufferData returns nothing, so failure shows only through alGetError.
    const ALenum error = alGetError();
    if(error != AL_NO_ERROR) {
        g_logger.error(stdext::format("unable to fill audio buffer data: %s", alGetString(error)));
        return false;
    }
    return true;
}
