// No device, no sources, no decoder: every object name is 0, every source is stopped and no
// file is accepted as Vorbis data.
#include <framework/sound/silent/silentaudio.h>

namespace {

constexpr int kNotVorbis = -132;

// Gives callers a defined value in each slot; a count of zero or less writes nothing.
void clearNames(ALsizei count, ALuint* names)
{
    for(ALsizei i = 0; i < count; ++i)
        names[i] = 0;
}

} // namespace

void alGenSources(ALsizei count, ALuint* sources)
{
    clearNames(count, sources);
}
void alDeleteSources(ALsizei, const ALuint*) {}
void alSourcePlay(ALuint) {}
void alSourceStop(ALuint) {}
void alSourcei(ALuint, ALenum, ALint) {}
void alSourcef(ALuint, ALenum, ALfloat) {}
void alSource3f(ALuint, ALenum, ALfloat, ALfloat, ALfloat) {}
// Queries other than the source state yield 0, so the queued and processed buffer counts both read
// as empty.
void alGetSourcei(ALuint, ALenum parameter, ALint* value)
{
    *value = parameter == AL_SOURCE_STATE ? AL_STOPPED : 0;
}
void alSourceQueueBuffers(ALuint, ALsizei, const ALuint*) {}
void alSourceUnqueueBuffers(ALuint, ALsizei count, ALuint* buffers)
{
    clearNames(count, buffers);
}
void alGenBuffers(ALsizei count, ALuint* buffers)
{
    clearNames(count, buffers);
}
void alDeleteBuffers(ALsizei, const ALuint*) {}
void alBufferData(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) {}
// SoundBuffer::fillBuffer therefore reports success here, although alBufferData dropped the
// samples.
ALenum alGetError()
{
    return AL_NO_ERROR;
}
const char* alGetString(ALenum)
{
    return "no audio output";
}
bool alcMakeContextCurrent(ALCcontext*)
{
    return false;
}
void alcProcessContext(ALCcontext*) {}
void alcDestroyContext(ALCcontext*) {}
bool alcCloseDevice(ALCdevice*)
{
    return false;
}

// The nonzero result leaves OggSoundFile::m_opened false, so prepareOgg logs the file as
// unsupported and ov_clear is not called for it.
int ov_open_callbacks(void*, OggVorbis_File*, const char*, long, ov_callbacks)
{
    return kNotVorbis;
}
int ov_clear(OggVorbis_File*)
{
    return 0;
}
vorbis_info* ov_info(OggVorbis_File*, int)
{
    return nullptr;
}
// Negative like the library's own failure result; a 0 would pass for a valid, empty stream.
ogg_int64_t ov_pcm_total(OggVorbis_File*, int)
{
    return -1;
}
// Zero means end of data, which ends a loop that reads until the buffer is full.
long ov_read(OggVorbis_File*, char*, int, int, int, int, int*)
{
    return 0;
}
int ov_pcm_seek(OggVorbis_File*, ogg_int64_t)
{
    return -1;
}
