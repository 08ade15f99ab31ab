#pragma once

#include <deque>
#include <string>

#include <framework/lua/luaobject.h>
#include <framework/sound/declarations.h>

// A numbered lane of sound: one source at a time, a shuffled queue that repeats, its own gain
// and on/off switch. Its state works with audio off; only starting sounds needs the output.
class SoundChannel : public LuaObject
{
public:
    struct QueueEntry
    {
        std::string filename;
        float fadeTime;
        float gain;
    };

    explicit SoundChannel(int id) : m_id(id) {}

    SoundSourcePtr play(const std::string& filename, float fadeTime, float gain);
    void stop(float fadeTime);
    void enqueue(const std::string& filename, float fadeTime, float gain);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }

    // Drops a finished source and starts the next queued sound; the sound manager's poll calls it.
    void update();

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setGain(float gain);
    float getGain() const { return m_gain; }

    int getId() const { return m_id; }

    const std::deque<QueueEntry>& getQueue() const { return m_queue; }
    const SoundSourcePtr& getCurrentSource() const { return m_currentSource; }

private:
    bool canPlay() const;

    std::deque<QueueEntry> m_queue;
    SoundSourcePtr m_currentSource;
    bool m_enabled = true;
    int m_id;
    float m_gain = 1.0f;
};
