/*
 * Runs one lane of sound on top of g_sounds. A sound started by play replaces the current source,
 * while enqueue fills a queue that update works through, starting the next entry once the current
 * source has finished. Both ways end in play, where the lane's gain is applied and canPlay
 * decides. Stopping empties the queue; disabling silences the lane but keeps it.
 */
#include <framework/sound/soundchannel.h>

#include <algorithm>
#include <cstdlib>

#include <framework/sound/soundmanager.h>
#include <framework/sound/soundsource.h>

namespace {

// The C library's generator, so that srand makes an order repeatable.
struct CRandom
{
    using result_type = unsigned;
    // std::shuffle scales the numbers by these bounds, so they must match the range of std::rand.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return RAND_MAX; }
    result_type operator()() const { return static_cast<result_type>(std::rand()); }
};

} // namespace

bool SoundChannel::canPlay() const
{
    return g_sounds.isAudioEnabled() && m_enabled;
}

SoundSourcePtr SoundChannel::play(const std::string& filename, float fadeTime, float gain)
{
    if(!canPlay())
        return nullptr;
    if(m_currentSource)
        m_currentSource->stop();
    m_currentSource = g_sounds.play(filename, fadeTime, gain * m_gain);
    return m_currentSource;
}

void SoundChannel::stop(float fadeTime)
{
    m_queue.clear();
    if(!m_currentSource)
        return;
    // A fading source stops itself and stays current until then.
    if(fadeTime > 0) {
        m_currentSource->setFading(SoundSource::FadeOut, fadeTime);
    } else {
        m_currentSource->stop();
        m_currentSource = nullptr;
    }
}

void SoundChannel::enqueue(const std::string& filename, float fadeTime, float gain)
{
    // Zero stands for full gain and is replaced before play multiplies by the lane's gain: 0 on a
    // lane at 0.5 plays at 0.5.
    if(gain == 0)
        gain = 1.0f;
    m_queue.push_back(QueueEntry{g_sounds.resolveSoundFile(filename), fadeTime, gain});
    std::shuffle(m_queue.begin(), m_queue.end(), CRandom());
}

void SoundChannel::update()
{
    if(m_currentSource) {
        if(m_currentSource->isPlaying())
            return;
        m_currentSource = nullptr;
    }
    if(m_queue.empty() || !canPlay())
        return;
    // The entry goes to the back: the queue repeats until it is stopped.
    QueueEntry entry = m_queue.front();
    // Rotating before play means that an entry which fails to start is not blocking the queue; the
    // next update takes the one behind it.
    m_queue.pop_front();
    m_queue.push_back(entry);
    play(entry.filename, entry.fadeTime, entry.gain);
}

void SoundChannel::setEnabled(bool enabled)
{
    if(m_enabled == enabled)
        return;
    m_enabled = enabled;
    if(enabled) {
        update();
    } else if(m_currentSource) {
        m_currentSource->stop();
        m_currentSource = nullptr;
    }
}

void SoundChannel::setGain(float gain)
{
    if(m_currentSource)
        m_currentSource->setGain(gain);
    m_gain = gain;
}
