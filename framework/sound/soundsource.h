#pragma once

#include <framework/sound/audioapi.h>

#include <string>

#include <framework/lua/luaobject.h>
#include <framework/sound/soundbuffer.h>
#include <framework/stdext/point.h>

// One OpenAL source playing a whole decoded sound, with a gain that can fade in or out.
class SoundSource : public LuaObject
{
public:
    enum FadeState { NoFade, FadeIn, FadeOut };

    SoundSource();
    ~SoundSource() override;

    virtual void play();
    virtual void stop();

    virtual bool isBuffering();
    virtual bool isPlaying() { return isBuffering(); }

    virtual void setLooping(bool looping);
    virtual void setRelative(bool relative);
    virtual void setReferenceDistance(float distance);
    virtual void setGain(float gain);
    virtual void setPitch(float pitch);
    virtual void setPosition(const Point& pos);
    virtual void setVelocity(const Point& velocity);
    virtual void setFading(FadeState state, float fadeTime);
    // Advances the fade; the owner calls it about every 100 ms while the source plays.
    virtual void update();

    void setBuffer(const SoundBufferPtr& buffer);
    void setName(const std::string& name) { m_name = name; }

    std::string getName() const { return m_name; }
    float getGain() const { return m_gain; }
    FadeState getFadeState() const { return m_fadeState; }
    ALuint getSourceId() const { return m_sourceId; }

protected:
    // For sources that own no OpenAL source of their own.
    explicit SoundSource(ALuint sourceId) : m_sourceId(sourceId) {}

    ALuint m_sourceId = 0;

private:
    static float nowSeconds();

    std::string m_name;
    SoundBufferPtr m_buffer;
    FadeState m_fadeState = NoFade;
    float m_fadeStartTime = 0;
    float m_fadeTime = 0;
    float m_fadeGain = 0;
    float m_gain = 1.0f;
};
