#pragma once

#include <framework/sound/audioapi.h>

#include <string>

#include <framework/core/filestream.h>
#include <framework/sound/declarations.h>

// A decoder of one sound file of the virtual file system, giving 16-bit PCM. The whole
// compressed file is held in the stream's memory, so decoding never touches the disk.
class SoundFile : public stdext::shared_object
{
public:
    explicit SoundFile(const FileStreamPtr& fileStream) : m_file(fileStream) {}
    ~SoundFile() override = default;

    // Opens and prepares the file: raises stdext::exception for a file that cannot be opened
    // or is of an unknown format; null when the decoder refuses it (logged).
    static SoundFilePtr loadSoundFile(const std::string& filename);

    // Decodes up to bufferSize bytes; returns the bytes produced (0 at the end).
    virtual int read(void* buffer, int bufferSize)
    {
        (void)buffer, (void)bufferSize;
        return -1;
    }
    // Back to the first sample.
    virtual void reset() {}

    ALenum getSampleFormat() const;
    int getSize() const { return m_size; }
    int getRate() const { return m_rate; }
    int getChannels() const { return m_channels; }
    std::string getName() const { return m_file ? m_file->name() : std::string(); }

protected:
    FileStreamPtr m_file;
    int m_channels = 0;
    int m_rate = 0;
    int m_bitsPerSample = 0;
    int m_size = 0;
};
