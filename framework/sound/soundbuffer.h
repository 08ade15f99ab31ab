#pragma once

#include <framework/sound/audioapi.h>

#include <framework/sound/declarations.h>

// One OpenAL buffer of decoded PCM. Needs a current context for its whole life.
class SoundBuffer : public stdext::shared_object
{
public:
    SoundBuffer();
    ~SoundBuffer() override;

    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Decodes the whole file into the buffer; false (logged) when it cannot.
    bool fillBuffer(const SoundFilePtr& soundFile);
    bool fillBuffer(ALenum sampleFormat, const void* data, int size, int rate);

    ALuint getBufferId() const { return m_bufferId; }

private:
    ALuint m_bufferId = 0;
};
