/*
 * Opens a sound by name, accepts it only if it starts with the Ogg signature, and returns an
 * OggSoundFile prepared on the in-memory stream.
 */
#include <framework/sound/soundfile.h>

#include <cstring>

#include <framework/core/resourcemanager.h>
#include <framework/sound/oggsoundfile.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

SoundFilePtr SoundFile::loadSoundFile(const std::string& filename)
{
    FileStreamPtr file = g_resources.openFile(filename);
    if(!file)
        stdext::throw_exception(stdext::format("unable to open %s", filename));

    // Reading it all now closes the file handle; the decoder works on memory.
    file->readAllToMemory();
    char magic[4] = {};
    const bool complete = file->read(magic, sizeof(magic)) == 1;
    // The check moved the read position past the signature, and the decoder has to see the file
    // from its first byte.
    file->seek(0);
    if(!complete || std::memcmp(magic, "OggS", sizeof(magic)) != 0)
        stdext::throw_exception(stdext::format("unknown sound file format %s", filename));

    stdext::shared_object_ptr<OggSoundFile> ogg(new OggSoundFile(file));
    if(!ogg->prepareOgg())
        return nullptr;
    return ogg;
}

// Only one or two channels at 8 or 16 bits have a format here; other combinations give
// AL_UNDETERMINED.
ALenum SoundFile::getSampleFormat() const
{
    if(m_channels == 2)
        return m_bitsPerSample == 16 ? AL_FORMAT_STEREO16 : m_bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_UNDETERMINED;
    if(m_channels == 1)
        return m_bitsPerSample == 16 ? AL_FORMAT_MONO16 : m_bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_UNDETERMINED;
    return AL_UNDETERMINED;
}
