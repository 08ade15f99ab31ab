#pragma once

#include <cstddef>
#include <cstdint>

// The part of the audio library's interface that the sound classes use, for a build without an
// audio library: no output device exists, so no sound plays and no file decodes. The names and
// values are the library's, so the sound classes are the same code on every build.
using ALuint = unsigned int;
using ALint = int;
using ALenum = int;
using ALsizei = int;
using ALfloat = float;
using ALvoid = void;
// Left incomplete: devices and contexts are handled only through pointers.
struct ALCdevice;
struct ALCcontext;

constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_NO_ERROR = 0;
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_STOPPED = 0x1014;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
// In OpenAL, processed buffers still count as queued until they are unqueued.
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
// SoundBuffer::fillBuffer takes this as the sign that a file has no usable sample format.
constexpr ALenum AL_UNDETERMINED = 0x1030;
// Each format fixes both channel count and sample width, so one 16-bit stereo frame takes 4 bytes.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;

void alGenSources(ALsizei count, ALuint* sources);
void alDeleteSources(ALsizei count, const ALuint* sources);
void alSourcePlay(ALuint source);
void alSourceStop(ALuint source);
void alSourcei(ALuint source, ALenum parameter, ALint value);
void alSourcef(ALuint source, ALenum parameter, ALfloat value);
void alSource3f(ALuint source, ALenum parameter, ALfloat x, ALfloat y, ALfloat z);
void alGetSourcei(ALuint source, ALenum parameter, ALint* value);
void alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers);
// Here the array is output: it receives the names of the buffers taken off the queue, so it needs
// room for count entries.
void alSourceUnqueueBuffers(ALuint source, ALsizei count, ALuint* buffers);
void alGenBuffers(ALsizei count, ALuint* buffers);
void alDeleteBuffers(ALsizei count, const ALuint* buffers);
// The size is in bytes, the frequency in samples per second for each channel.
void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency);
ALenum alGetError();
const char* alGetString(ALenum parameter);
bool alcMakeContextCurrent(ALCcontext* context);
void alcProcessContext(ALCcontext* context);
void alcDestroyContext(ALCcontext* context);
bool alcCloseDevice(ALCdevice* device);

using ogg_int64_t = int64_t;
// Has just the two fields prepareOgg reads. Code using other fields of the library's struct would
// not build here.
struct vorbis_info
{
    int channels;
    long rate;
};
// Must be a complete type, because OggSoundFile holds it by value and zeroes it with sizeof.
struct OggVorbis_File
{
    int unused;
};
// The member order matters: prepareOgg fills the struct by position, as read, seek, close, tell.
struct ov_callbacks
{
    size_t (*read_func)(void* ptr, size_t size, size_t count, void* source);
    int (*seek_func)(void* source, ogg_int64_t offset, int whence);
    int (*close_func)(void* source);
    long (*tell_func)(void* source);
};

int ov_open_callbacks(void* source, OggVorbis_File* file, const char* initial, long bytes, ov_callbacks callbacks);
int ov_clear(OggVorbis_File* file);
vorbis_info* ov_info(OggVorbis_File* file, int link);
ogg_int64_t ov_pcm_total(OggVorbis_File* file, int link);
long ov_read(OggVorbis_File* file, char* buffer, int length, int bigEndian, int word, int sign, int* bitstream);
int ov_pcm_seek(OggVorbis_File* file, ogg_int64_t position);
