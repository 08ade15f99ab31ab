/*
 * Passes every call on to the child sources in list order and keeps no settings itself. A setter
 * therefore reaches only the children present at that moment; a sound added later must be set up
 * separately. With an empty list the commands do nothing and both queries answer false. Entries
 * must not be null, as the loops dereference them unchecked.
 */
#include <framework/sound/combinedsoundsource.h>

void CombinedSoundSource::play()
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->play();
}

void CombinedSoundSource::stop()
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->stop();
}

// One buffering child is enough, and the children after it are not asked.
bool CombinedSoundSource::isBuffering()
{
    for(const SoundSourcePtr& sound : m_sounds) {
        if(sound->isBuffering())
            return true;
    }
    return false;
}

// Stays true until the last child has stopped, so the group lasts as long as its longest sound.
bool CombinedSoundSource::isPlaying()
{
    for(const SoundSourcePtr& sound : m_sounds) {
        if(sound->isPlaying())
            return true;
    }
    return false;
}

void CombinedSoundSource::setLooping(bool looping)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setLooping(looping);
}

void CombinedSoundSource::setRelative(bool relative)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setRelative(relative);
}

void CombinedSoundSource::setReferenceDistance(float distance)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setReferenceDistance(distance);
}

void CombinedSoundSource::setGain(float gain)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setGain(gain);
}

void CombinedSoundSource::setPitch(float pitch)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setPitch(pitch);
}

void CombinedSoundSource::setPosition(const Point& pos)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setPosition(pos);
}

void CombinedSoundSource::setVelocity(const Point& velocity)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setVelocity(velocity);
}

void CombinedSoundSource::setFading(FadeState state, float fadeTime)
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->setFading(state, fadeTime);
}

void CombinedSoundSource::update()
{
    for(const SoundSourcePtr& sound : m_sounds)
        sound->update();
}
