#pragma once

#include <array>

#include <framework/sound/soundsource.h>

// Plays a sound that is not held whole in memory: its file is decoded fragment by fragment
// into a ring of four buffers queued on the source, each refilled when the source is done
// with it. The file may arrive after the source was asked to play.
class StreamSoundSource : public SoundSource
{
public:
    enum DownMix { NoDownMix, DownMixLeft, DownMixRight };

    static constexpr int kFragmentSize = 102400;
    static constexpr int kBufferCount = 4;

    StreamSoundSource();
    ~StreamSoundSource() override;

    void play() override;
    void stop() override;
    bool isPlaying() override { return m_playing; }
    void update() override;

    void setSoundFile(const SoundFilePtr& soundFile);
    void setDownMix(DownMix downMix) { m_downMix = downMix; }

    // Keeps one channel of 16-bit stereo frames, compacted in place; returns the new size.
    static int downMix(char* data, int size, DownMix mode);

    const std::array<SoundBufferPtr, kBufferCount>& getBuffers() const { return m_buffers; }
    const SoundFilePtr& getSoundFile() const { return m_soundFile; }
    bool isWaitingFile() const { return m_waitingFile; }
    bool isEndOfFile() const { return m_eof; }

private:
    void queueBuffers();
    void unqueueBuffers();
    // Decodes the next fragment into the buffer and queues it; answers whether more may follow.
    bool fillBufferAndQueue(ALuint buffer);
    // Reads up to capacity bytes into the decode buffer; sets end of file when it runs out.
    int fillDecodeBuffer(char* data, int capacity);

    SoundFilePtr m_soundFile;
    std::array<SoundBufferPtr, kBufferCount> m_buffers;
    DownMix m_downMix = NoDownMix;
    bool m_looping = false;
    bool m_playing = false;
    bool m_eof = false;
    bool m_waitingFile = false;
};
