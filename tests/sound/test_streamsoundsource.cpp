/*
 * Follows a streamed source from waiting for its file, through filling and refilling its queue of
 * buffers, to the end of the data. Play fills up to four buffers of one fragment each, and update
 * replaces those that have finished, so a test alternates rendering with update. File lengths are
 * chosen in whole fragments to hit the borders: part of one, exactly one, and more than the queue
 * holds. OpenAL's own counters are read to see what is really queued.
 */
#include <tests/sound/soundtestsupport.h>

#include <AL/al.h>

#include <cstdint>
#include <tuple>
#include <utility>

#include <framework/sound/soundfile.h>
#include <framework/sound/streamsoundsource.h>
#include <tests/support/stdoutcapture.h>

using soundtest::LoopbackTest;

namespace {

// Lengths to write and render are in frames, while buffer sizes are in bytes: one mono fragment is
// kFragmentFrames frames and kFragmentSize bytes.
constexpr int kFragmentFrames = StreamSoundSource::kFragmentSize / 2; // mono 16-bit

class StreamTest : public LoopbackTest
{
protected:
    // The file is already set when the stream is returned, but nothing is queued until play is
    // called.
    StreamSoundSourcePtr streamOf(const std::string& name, int channels, int frames)
    {
        StreamSoundSourcePtr stream(new StreamSoundSource);
        stream->setSoundFile(SoundFile::loadSoundFile(writeOgg(name, channels, frames)));
        return stream;
    }
    static ALint sourceInt(const StreamSoundSourcePtr& stream, ALenum what)
    {
        ALint value = -1;
        alGetSourcei(stream->getSourceId(), what, &value);
        return value;
    }
    // The size and channels of the first of the stream's buffers, the first one queued.
    static std::pair<ALint, ALint> currentBuffer(const StreamSoundSourcePtr& stream)
    {
        // This is the head of the queue only right after play; once refilled, the same buffer goes
        // to the back.
        const ALuint buffer = stream->getBuffers()[0]->getBufferId();
        ALint size = -1, channels = -1;
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        return {size, channels};
    }
};

} // namespace

TEST_F(StreamTest, PlayWaitsForTheFile)
{
    StreamSoundSourcePtr stream(new StreamSoundSource);
    // Reset after the stream is built, so that the count covers play, update and stop without a
    // file. None of them may reach OpenAL.
    soundtest::resetAlCallCount();
    stream->play();
    EXPECT_TRUE(stream->isWaitingFile());
    EXPECT_TRUE(stream->isPlaying());
    stream->update();
    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(soundtest::alCallCount(), 0);

    // The stream remembers that it was asked to play, so setting the file fills the queue and
    // starts it without a second play. Three fragments fill three of the four buffers.
    stream->play();
    stream->setSoundFile(SoundFile::loadSoundFile(writeOgg("late", 1, 3 * kFragmentFrames)));
    EXPECT_FALSE(stream->isWaitingFile());
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(StreamTest, ShortFileQueuesOnePartialBufferAndEnds)
{
    StreamSoundSourcePtr stream = streamOf("short", 1, 1000);
    stream->play();
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 1);
    // 1000 mono frames of 2 bytes each.
    EXPECT_EQ(currentBuffer(stream), std::make_pair(2000, 1));
    EXPECT_TRUE(stream->isEndOfFile());

    m_output->render(2000);
    stream->update();
    // A stopped source counts as finished here, and not as an underrun, because the file has been
    // read to its end.
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 0);

    // Playing again starts from the beginning.
    stream->play();
    // The file was at its end, so without going back to its start there would be nothing to queue.
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(currentBuffer(stream), std::make_pair(2000, 1));
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(StreamTest, FileOfExactlyOneFragmentQueuesOneBuffer)
{
    StreamSoundSourcePtr stream = streamOf("one", 1, kFragmentFrames);
    stream->play();
    // The first fill is full; the next one reads nothing and queues nothing.
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(currentBuffer(stream), std::make_pair(StreamSoundSource::kFragmentSize, 1));
    EXPECT_TRUE(stream->isEndOfFile());
}

TEST_F(StreamTest, DownMixKeepsOneChannelOfStereoOnly)
{
    StreamSoundSourcePtr stereo = streamOf("stereo", 2, 2 * kFragmentFrames);
    stereo->setDownMix(StreamSoundSource::DownMixLeft);
    stereo->play();
    // For stereo, twice the fragment size is read and one channel of it kept, which gives one
    // fragment of mono.
    EXPECT_EQ(currentBuffer(stereo), std::make_pair(StreamSoundSource::kFragmentSize, 1));

    StreamSoundSourcePtr mono = streamOf("mono", 1, 2 * kFragmentFrames);
    mono->setDownMix(StreamSoundSource::DownMixRight);
    mono->play();
    // A mono file has no channel to drop, but the doubled read still applies: the whole file, two
    // fragments, lands in the first buffer.
    EXPECT_EQ(currentBuffer(mono), std::make_pair(2 * StreamSoundSource::kFragmentSize, 1));

    // Frames (L, R) = (1, 2), (3, 4), then half a frame.
    for(auto [mode, first, second] :
        {std::tuple{StreamSoundSource::DownMixLeft, 1, 3}, std::tuple{StreamSoundSource::DownMixRight, 2, 4}}) {
        // The samples are rewritten in place, so each mode needs a fresh array.
        int16_t samples[5] = {1, 2, 3, 4, 5};
        // Of the 10 bytes, 8 make up two whole frames and the last 2 are dropped; one channel of
        // two frames is 4 bytes.
        EXPECT_EQ(StreamSoundSource::downMix(reinterpret_cast<char*>(samples), 10, mode), 4);
        EXPECT_EQ(samples[0], first);
        EXPECT_EQ(samples[1], second);
    }
}

TEST_F(StreamTest, RefillsAsBuffersFinishAndRestartsAfterAnUnderrun)
{
    StreamSoundSourcePtr stream = streamOf("long", 1, 10 * kFragmentFrames);
    stream->play();
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 4);

    // One fragment played: it is refilled with the fifth.
    m_output->render(kFragmentFrames + 10);
    stream->update();
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 4);
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PLAYING);

    // The source runs dry: the four are refilled and it plays again from the first of them.
    test::StdoutCapture log;
    // Four fragments are rendered but 10 frames of them were already played, so the queue runs dry
    // with no update in between.
    m_output->render(4 * kFragmentFrames);
    ASSERT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_STOPPED);
    stream->update();
    EXPECT_EQ(log.count("audio buffer underrun"), 1u);
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 4);
    // No processed buffers means that the old ones were taken off before the restart; the queue
    // now holds fragments 6 to 9.
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_PROCESSED), 0);
    // With nothing finished, another update must not queue more. The tenth fragment is still
    // unread, so the file is not at its end.
    stream->update();
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 4);
    EXPECT_FALSE(stream->isEndOfFile());

    // Fragments 6 to 9 play, the tenth follows, then the end.
    for(int turn = 0; turn < 5; ++turn) {
        // The five turns play fragments 6 to 10, with update called often enough to keep the queue
        // from running dry. The render after the loop goes past the last frame.
        m_output->render(kFragmentFrames);
        stream->update();
    }
    EXPECT_TRUE(stream->isEndOfFile());
    m_output->render(kFragmentFrames);
    stream->update();
    EXPECT_FALSE(stream->isPlaying());
    // Still the one from before: running out of data at the end of the file is not logged as an
    // underrun.
    EXPECT_EQ(log.count("audio buffer underrun"), 1u);

    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 0);
}
