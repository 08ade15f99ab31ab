#include <framework/sound/soundsource.h>

#include <framework/sound/soundbuffer.h>
#include <framework/stdext/time.h>

SoundSource::SoundSource()
{
    alGenSources(1, &m_sourceId);
    alSourcef(m_sourceId, AL_REFERENCE_DISTANCE, 128.0f);
}

SoundSource::~SoundSource()
{
    if(m_sourceId != 0) {
        // Not virtual here: the derived part is gone already and stopped itself.
        SoundSource::stop();
        alDeleteSources(1, &m_sourceId);
    }
    m_buffer = nullptr;
}

void SoundSource::play()
{
    alSourcePlay(m_sourceId);
}

void SoundSource::stop()
{
    alSourceStop(m_sourceId);
    if(m_buffer) {
        alSourcei(m_sourceId, AL_BUFFER, AL_NONE);
        m_buffer = nullptr;
    }
}

bool SoundSource::isBuffering()
{
    // A failed query leaves the preset value: the source reads as playing.
    int state = AL_PLAYING;
    alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state);
    return state != AL_STOPPED;
}

void SoundSource::setLooping(bool looping)
{
    alSourcei(m_sourceId, AL_LOOPING, looping ? 1 : 0);
}

void SoundSource::setRelative(bool relative)
{
    alSourcei(m_sourceId, AL_SOURCE_RELATIVE, relative ? 1 : 0);
}

void SoundSource::setReferenceDistance(float distance)
{
    alSourcef(m_sourceId, AL_REFERENCE_DISTANCE, distance);
}

void SoundSource::setGain(float gain)
{
    alSourcef(m_sourceId, AL_GAIN, gain);
    m_gain = gain;
}

void SoundSource::setPitch(float pitch)
{
    alSourcef(m_sourceId, AL_PITCH, pitch);
}

void SoundSource::setPosition(const Point& pos)
{
    alSource3f(m_sourceId, AL_POSITION, static_cast<float>(pos.x), static_cast<float>(pos.y), 0);
}

void SoundSource::setVelocity(const Point& velocity)
{
    alSource3f(m_sourceId, AL_VELOCITY, static_cast<float>(velocity.x), static_cast<float>(velocity.y), 0);
}

void SoundSource::setBuffer(const SoundBufferPtr& buffer)
{
    alSourcei(m_sourceId, AL_BUFFER, static_cast<ALint>(buffer->getBufferId()));
    m_buffer = buffer;
}

float SoundSource::nowSeconds()
{
    return static_cast<float>(stdext::millis() / 1000.0);
}

void SoundSource::setFading(FadeState state, float fadeTime)
{
    float now = nowSeconds();
    // A new fade over a running one is placed as if it had begun earlier, so that it goes on
    // from about the present loudness.
    if(m_fadeState != NoFade) {
        const float elapsed = (now - m_fadeStartTime) / m_fadeTime;
        if(m_fadeState == FadeIn)
            now -= (1 - elapsed) * fadeTime;
        else if(m_fadeState == FadeOut)
            now -= elapsed * fadeTime;
    }
    m_fadeStartTime = now;
    m_fadeState = state;
    m_fadeTime = fadeTime;
    m_fadeGain = m_gain;
    if(state == FadeIn)
        setGain(0);
}

void SoundSource::update()
{
    if(m_fadeState == NoFade)
        return;
    const float elapsed = nowSeconds() - m_fadeStartTime;
    if(m_fadeState == FadeIn) {
        if(elapsed >= m_fadeTime)
            m_fadeState = NoFade;
        else
            setGain(elapsed / m_fadeTime * m_fadeGain);
    } else if(m_fadeState == FadeOut) {
        if(elapsed >= m_fadeTime) {
            // The gain from before the fade, ready for a later start.
            setGain(m_fadeGain);
            stop();
            m_fadeState = NoFade;
        } else {
            setGain((m_fadeTime - elapsed) / m_fadeTime * m_fadeGain);
        }
    }
}
