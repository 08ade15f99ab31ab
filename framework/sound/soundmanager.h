#pragma once

#include <framework/sound/audioapi.h>

#include <future>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <framework/sound/declarations.h>

// The sound system: audio output handles, the cache of small decoded sounds, the playing
// sources, the streamed sources whose files are loading and the numbered channels.
// Audio output stays off: no device is opened, enabling audio leaves it disabled, play and
// preload do nothing and no OpenAL call is made; channels keep working for scripts.
class SoundManager
{
public:
    void init();
    void terminate();
    void poll();

    // Stores false whatever it is given, so enabling and disabling both leave audio off.
    void setAudioEnabled(bool enabled);
    void enableAudio() { setAudioEnabled(true); }
    void disableAudio() { setAudioEnabled(true); }
    bool isAudioEnabled() const;

    void preload(const std::string& filename);
    SoundSourcePtr play(const std::string& filename, float fadeTime, float gain);
    SoundChannelPtr getChannel(int channel);
    void stopAll();

    SoundSourcePtr createSoundSource(const std::string& filename);
    std::string resolveSoundFile(const std::string& file) const;

    // For tests only: takes over an output opened elsewhere (a loopback device) and turns
    // audio on; terminate closes it. The product never calls it.
    void adoptOutputForTests(ALCdevice* device, ALCcontext* context);

    const std::vector<SoundSourcePtr>& getSources() const { return m_sources; }
    size_t getPendingStreamCount() const { return m_streamFiles.size(); }
    bool hasCachedBuffer(const std::string& resolvedName) const { return m_buffers.count(resolvedName) > 0; }

    // The longest that terminate waits for the streamed files still loading.
    static constexpr int kLoadWaitMillis = 5000;

private:
    using SoundFileFuture = std::shared_future<SoundFilePtr>;

    void ensureContext();
    static SoundFilePtr takeFile(const SoundFileFuture& future);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::map<StreamSoundSourcePtr, SoundFileFuture> m_streamFiles;
    std::unordered_map<std::string, SoundBufferPtr> m_buffers;
    std::vector<SoundSourcePtr> m_sources;
    bool m_audioEnabled = false;
    std::unordered_map<int, SoundChannelPtr> m_channels;
};

extern SoundManager g_sounds;
