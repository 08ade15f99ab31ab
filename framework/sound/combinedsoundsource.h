#pragma once

#include <vector>

#include <framework/sound/soundsource.h>

// Drives several sources as one: each operation goes to every child in order. It owns no
// OpenAL source, and its own gain and fade are not used.
class CombinedSoundSource : public SoundSource
{
public:
    CombinedSoundSource() : SoundSource(0) {}

    void addSound(const SoundSourcePtr& source) { m_sounds.push_back(source); }
    const std::vector<SoundSourcePtr>& getSounds() const { return m_sounds; }

    void play() override;
    void stop() override;

    bool isBuffering() override;
    bool isPlaying() override;

    void setLooping(bool looping) override;
    void setRelative(bool relative) override;
    void setReferenceDistance(float distance) override;
    void setGain(float gain) override;
    void setPitch(float pitch) override;
    void setPosition(const Point& pos) override;
    void setVelocity(const Point& velocity) override;
    void setFading(FadeState state, float fadeTime) override;
    void update() override;

private:
    std::vector<SoundSourcePtr> m_sounds;
};
