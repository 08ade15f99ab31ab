/*
 * Counts a test program's OpenAL calls, mixes sound without a sound card and encodes Ogg files for
 * tests. The wrappers share one process-wide counter, which keeps growing from test to test until
 * it is reset. LoopbackTest opens its output after the resource directory is set up and drops it
 * before that is torn down.
 */
#include <tests/sound/soundtestsupport.h>

#include <AL/al.h>
#include <AL/alext.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

std::atomic<int> s_alCalls{0};

} // namespace

// The counted functions, routed here by the linker; each forwards to the library.
#define ZX_COUNTED(result, name, params, args)                                                                         \
    extern "C" result __real_##name params;                                                                            \
    extern "C" result __wrap_##name params                                                                             \
    {                                                                                                                  \
        ++s_alCalls;                                                                                                   \
        return __real_##name args;                                                                                     \
    }

// A function is counted when it stands here and is named to the linker's wrap option.
// alcCreateContext is not in the list, so making a context adds nothing, while making it current
// adds one.
ZX_COUNTED(void, alGenSources, (ALsizei n, ALuint* ids), (n, ids))
ZX_COUNTED(void, alDeleteSources, (ALsizei n, const ALuint* ids), (n, ids))
ZX_COUNTED(void, alSourcePlay, (ALuint id), (id))
ZX_COUNTED(void, alSourceStop, (ALuint id), (id))
ZX_COUNTED(void, alSourcei, (ALuint id, ALenum p, ALint v), (id, p, v))
ZX_COUNTED(void, alSourcef, (ALuint id, ALenum p, ALfloat v), (id, p, v))
ZX_COUNTED(void, alSource3f, (ALuint id, ALenum p, ALfloat a, ALfloat b, ALfloat c), (id, p, a, b, c))
ZX_COUNTED(void, alGetSourcei, (ALuint id, ALenum p, ALint* v), (id, p, v))
ZX_COUNTED(void, alSourceQueueBuffers, (ALuint id, ALsizei n, const ALuint* b), (id, n, b))
ZX_COUNTED(void, alSourceUnqueueBuffers, (ALuint id, ALsizei n, ALuint* b), (id, n, b))
ZX_COUNTED(void, alGenBuffers, (ALsizei n, ALuint* ids), (n, ids))
ZX_COUNTED(void, alDeleteBuffers, (ALsizei n, const ALuint* ids), (n, ids))
ZX_COUNTED(void, alBufferData, (ALuint id, ALenum f, const ALvoid* d, ALsizei s, ALsizei r), (id, f, d, s, r))
ZX_COUNTED(ALenum, alGetError, (void), ())
ZX_COUNTED(const ALchar*, alGetString, (ALenum p), (p))
ZX_COUNTED(ALCboolean, alcMakeContextCurrent, (ALCcontext * c), (c))
ZX_COUNTED(void, alcProcessContext, (ALCcontext * c), (c))
ZX_COUNTED(void, alcDestroyContext, (ALCcontext * c), (c))
ZX_COUNTED(ALCboolean, alcCloseDevice, (ALCdevice * d), (d))

namespace soundtest {

int alCallCount()
{
    return s_alCalls;
}
void resetAlCallCount()
{
    s_alCalls = 0;
}

LoopbackOutput::LoopbackOutput()
{
    // The loopback calls are an extension, so they are looked up at run time. Either early return
    // leaves the context null, which isOpen reports as false.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if(!open)
        return;
    m_device = open(nullptr);
    if(!m_device)
        return;
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
    m_context = alcCreateContext(m_device, attributes);
    if(m_context)
        alcMakeContextCurrent(m_context);
    // handOver does not clear this copy, so render still works under the device's new owner, until
    // that owner closes it.
    m_renderDevice = m_device;
}

LoopbackOutput::~LoopbackOutput()
{
    // After handOver both pointers are null and nothing is released here. Otherwise the context
    // must stop being current before it is destroyed, and the device goes last.
    if(m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if(m_device)
        alcCloseDevice(m_device);
}

void LoopbackOutput::render(int frames)
{
    static auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Two samples a frame, for stereo. The mix is thrown away: the call serves to move playback
    // on.
    std::vector<ALshort> out(static_cast<size_t>(frames) * 2);
    renderSamples(m_renderDevice, out.data(), frames);
}

std::string makePcm(int channels, int frames)
{
    std::string pcm;
    pcm.reserve(static_cast<size_t>(channels) * frames * 2);
    for(int i = 0; i < frames; ++i) {
        for(int c = 0; c < channels; ++c) {
            // Frame 0 gives -8000 on the left and 1001 on the right. The left rises by 37 a frame
            // to 7984 in frame 432, then wraps to -7979.
            const int16_t sample = static_cast<int16_t>(((i * 37 + c * 9001) % 16000) - 8000);
            pcm.push_back(static_cast<char>(sample & 0xff));
            pcm.push_back(static_cast<char>((sample >> 8) & 0xff));
        }
    }
    return pcm;
}

std::string SoundFilesTest::writeOgg(const std::string& name, int channels, int frames, int rate)
{
    const std::string raw = m_dir.write(name + ".raw", makePcm(channels, frames));
    // The raw file has no header, so these flags must match makePcm's layout, low byte first. The
    // paths stand in single quotes, so a name must not contain one.
    const std::string command =
        "oggenc -Q --raw --raw-bits=16 --raw-endianness=0 --raw-chan=" + std::to_string(channels) +
        " --raw-rate=" + std::to_string(rate) + " -o '" + m_dir.file(name + ".ogg") + "' '" + raw + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return name + ".ogg";
}

void LoopbackTest::SetUp()
{
    SoundFilesTest::SetUp();
    m_output = std::make_unique<LoopbackOutput>();
    ASSERT_TRUE(m_output->isOpen()) << "no OpenAL loopback device";
}

void LoopbackTest::TearDown()
{
    m_output.reset();
    SoundFilesTest::TearDown();
}

} // namespace soundtest
