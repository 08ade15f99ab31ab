#pragma once

#include <framework/sound/audioapi.h>

#include <framework/sound/soundfile.h>

// Ogg Vorbis through vorbisfile, reading the stream's memory through callbacks.
class OggSoundFile : public SoundFile
{
public:
    explicit OggSoundFile(const FileStreamPtr& fileStream);
    ~OggSoundFile() override;

    // Opens the decoder and reads the format; false (logged) when vorbisfile refuses the data.
    bool prepareOgg();

    // Stops at the end of the data or at the first decoding error, so a damaged file yields
    // the samples before the damage and never more than it produced.
    int read(void* buffer, int bufferSize) override;
    void reset() override;

private:
    OggVorbis_File m_vorbisFile;
    bool m_opened = false;
};
