/*
 * Starts sounds by name and keeps them alive until they end. play resolves the name and asks
 * createSoundSource for a source, which uses a buffer cached by preload or else a stream whose
 * file a worker task loads. poll hands loaded files to their streams, drops ended sources and lets
 * the channels start their next sound; without a context it returns at once. OpenAL acts on the
 * current context, so play, preload, poll, stopAll and terminate make it current first.
 */
#include <framework/sound/soundmanager.h>

#include <chrono>
#include <thread>

#include <framework/core/asyncdispatcher.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundfile.h>
#include <framework/sound/streamsoundsource.h>
#include <framework/stdext/format.h>

SoundManager g_sounds ZX_SINGLETON_ORDER(Sounds);
static SingletonMark s_soundsMark ZX_SINGLETON_ORDER(Sounds)("g_sounds");

namespace {

// Sounds that decode to at most this many bytes are kept whole in a cached buffer.
constexpr int kMaxCachedSize = 100000;
// In milliseconds; fades and stream refills advance at this pace.
constexpr stdext::ticks_t kPollInterval = 100;

} // namespace

void SoundManager::init()
{
    m_device = nullptr;
    m_context = nullptr;
    m_audioEnabled = false;
}

void SoundManager::adoptOutputForTests(ALCdevice* device, ALCcontext* context)
{
    m_device = device;
    m_context = context;
    m_audioEnabled = device && context;
}

void SoundManager::ensureContext()
{
    if(m_context)
        alcMakeContextCurrent(m_context);
}

SoundFilePtr SoundManager::takeFile(const SoundFileFuture& future)
{
    // A task dropped by a stopped dispatcher breaks its promise: that counts as no file.
    if(!AsyncDispatcher::isReady(future))
        return nullptr;
    try {
        return future.get();
    } catch(const std::future_error&) {
        return nullptr;
    }
}

void SoundManager::terminate()
{
    // Releasing the sources and buffers below makes OpenAL calls, which need the context.
    ensureContext();

    // Wait for loads still running, but never on a task that no worker will run, and never
    // without bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadWaitMillis);
    // The deadline is shared by all files: with three pending, the total wait is still about 5000
    // ms at most, not 15000.
    for(auto& [source, future] : m_streamFiles) {
        while(!AsyncDispatcher::isReady(future) && g_asyncDispatcher.isRunning() &&
              std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_streamFiles.clear();

    m_sources.clear();
    m_buffers.clear();
    m_channels.clear();
    m_audioEnabled = false;

    // The order matters to OpenAL: a context must not be current when it is destroyed, and a
    // device can be closed only after its contexts are gone.
    if(m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if(m_device) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

void SoundManager::poll()
{
    static stdext::ticks_t lastUpdate = 0;
    if(!m_context)
        return;
    const stdext::ticks_t now = g_clock.millis();
    if(now - lastUpdate < kPollInterval)
        return;
    lastUpdate = now;

    ensureContext();

    for(auto it = m_streamFiles.begin(); it != m_streamFiles.end();) {
        if(!AsyncDispatcher::isReady(it->second)) {
            ++it;
            continue;
        }
        // A failed load stops the source, which clears its playing flag, so the next loop drops it
        // in this same pass.
        if(SoundFilePtr file = takeFile(it->second))
            it->first->setSoundFile(file);
        else
            it->first->stop();
        it = m_streamFiles.erase(it);
    }

    for(auto it = m_sources.begin(); it != m_sources.end();) {
        (*it)->update();
        if(!(*it)->isPlaying())
            it = m_sources.erase(it);
        else
            ++it;
    }

    // Channels are updated outside the loop above because they may call play, which appends to
    // m_sources and would invalidate its iterator.
    for(auto& [id, channel] : m_channels)
        channel->update();

    alcProcessContext(m_context);
}

void SoundManager::setAudioEnabled(bool enabled)
{
    // Audio output stays off whatever is asked.
    (void)enabled;
    m_audioEnabled = false;
}

bool SoundManager::isAudioEnabled() const
{
    return m_device && m_context && m_audioEnabled;
}

void SoundManager::preload(const std::string& filename)
{
    if(!isAudioEnabled())
        return;

    const std::string name = resolveSoundFile(filename);
    if(m_buffers.count(name))
        return;

    ensureContext();
    SoundFilePtr soundFile = SoundFile::loadSoundFile(name);
    // A file over the limit is not cached, so play streams it; exactly 100000 bytes still fits.
    if(!soundFile || soundFile->getSize() > kMaxCachedSize)
        return;
    SoundBufferPtr buffer(new SoundBuffer);
    if(buffer->fillBuffer(soundFile))
        m_buffers[name] = buffer;
}

SoundSourcePtr SoundManager::createSoundSource(const std::string& filename)
{
    try {
        // The cache is keyed by resolved names, so callers must pass one, as play does, to find a
        // preloaded sound.
        auto cached = m_buffers.find(filename);
        if(cached != m_buffers.end()) {
            SoundSourcePtr source(new SoundSource);
            source->setBuffer(cached->second);
            return source;
        }

        StreamSoundSourcePtr source(new StreamSoundSource);
        // The name is copied: the task runs on the worker thread and touches nothing else.
        m_streamFiles[source] = g_asyncDispatcher.schedule([filename]() -> SoundFilePtr {
            // takeFile catches only std::future_error, so a load failure has to become a null file
            // here or it would be thrown out of poll.
            try {
                return SoundFile::loadSoundFile(filename);
            } catch(const std::exception& e) {
                g_logger.error(e.what());
                return nullptr;
            }
        });
        return source;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("failed to load sound source: '%s'", e.what()));
        return nullptr;
    }
}

SoundSourcePtr SoundManager::play(const std::string& filename, float fadeTime, float gain)
{
    if(!isAudioEnabled())
        return nullptr;

    ensureContext();
    const std::string name = resolveSoundFile(filename);
    SoundSourcePtr source = createSoundSource(name);
    if(!source) {
        g_logger.error(stdext::format("unable to play '%s'", name));
        return nullptr;
    }

    source->setName(name);
    source->setRelative(true);
    // The gain is set before the fade, because setFading takes the present gain as its target and
    // then drops the source to 0.
    source->setGain(gain == 0 ? 1.0f : gain);
    if(fadeTime > 0)
        source->setFading(SoundSource::FadeIn, fadeTime);
    // A stream still without its file only notes that it should play; poll starts it later through
    // setSoundFile.
    source->play();
    m_sources.push_back(source);
    return source;
}

SoundChannelPtr SoundManager::getChannel(int channel)
{
    ensureContext();
    // The first request for a number creates its channel, with audio on or off, and the map keeps
    // it until terminate.
    SoundChannelPtr& entry = m_channels[channel];
    if(!entry)
        entry = SoundChannelPtr(new SoundChannel(channel));
    return entry;
}

void SoundManager::stopAll()
{
    ensureContext();
    for(const SoundSourcePtr& source : m_sources)
        source->stop();
    // This also clears the queues; otherwise the next poll could start another queued sound.
    for(auto& [id, channel] : m_channels)
        channel->stop(0);
}

std::string SoundManager::resolveSoundFile(const std::string& file) const
{
    return g_resources.resolvePath(g_resources.guessFilePath(file, "ogg"));
}
