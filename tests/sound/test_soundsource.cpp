/*
 * Checks single and combined sound sources against a loopback output, comparing what a source
 * reports with what OpenAL holds for it. Fades are driven by setting a manual clock and calling
 * update, which recomputes the gain from the time passed. Stopping a source also takes its buffer
 * away, so a later play has nothing to sound. A combined source has no OpenAL source of its own
 * and passes its calls on to its children.
 */
#include <tests/sound/soundtestsupport.h>

#include <AL/al.h>

#include <framework/sound/combinedsoundsource.h>
#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>
#include <tests/support/manualclock.h>

using soundtest::LoopbackTest;

namespace {

class SoundSourceTest : public LoopbackTest
{
protected:
    // Returns a source that is already playing 4000 mono frames. It keeps playing until a test
    // renders or stops it, since the loopback output does not advance by itself. The load is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    SoundSourcePtr playingSource()
    {
        SoundBufferPtr buffer(new SoundBuffer);
        EXPECT_TRUE(buffer->fillBuffer(SoundFile::loadSoundFile(writeOgg("tone", 1, 4000))));
        SoundSourcePtr source(new SoundSource);
        source->setBuffer(buffer);
        source->play();
        return source;
    }

    static float alGain(const SoundSourcePtr& source)
    {
        // OpenAL gains are never negative, so -1 left in place shows that the query failed.
        float gain = -1;
        alGetSourcef(source->getSourceId(), AL_GAIN, &gain);
        return gain;
    }
};

} // namespace

TEST_F(SoundSourceTest, NewSourceHasFullGainReferenceDistanceAndNoFade)
{
    SoundSourcePtr source(new SoundSource);
    EXPECT_NE(source->getSourceId(), 0u);
    EXPECT_FLOAT_EQ(source->getGain(), 1.0f);
    EXPECT_EQ(source->getFadeState(), SoundSource::NoFade);
    float distance = 0;
    alGetSourcef(source->getSourceId(), AL_REFERENCE_DISTANCE, &distance);
    EXPECT_FLOAT_EQ(distance, 128.0f);
}

TEST_F(SoundSourceTest, FadesFollowTheTable)
{
    enum Op { FadeIn2, FadeOut2, FadeOut4, Update };
    struct Step
    {
        // Counted from the start of the case, not from the step before; steps with equal times run
        // at the same instant.
        stdext::ticks_t atMs;
        Op op;
        float gain;
        SoundSource::FadeState state;
        bool playing;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The source starts each case at gain 0.8. Half-way through a 2 s fade-in that gives 0.4; the
    // update at 2000 ms ends the fade without setting a gain, so 0.4 stays. A 2 s fade-out has a
    // quarter behind it at 500 ms, leaving 0.8 * 0.75 = 0.6. In the last case the fade-out starts
    // from 0.4, and at 2000 ms it is 3 s into its 4 s, leaving 0.1.
    const std::vector<Case> cases = {
        {"fade in ends at the last gain set",
         {{0, FadeIn2, 0.0f, SoundSource::FadeIn, true},
          {1000, Update, 0.4f, SoundSource::FadeIn, true},
          {2000, Update, 0.4f, SoundSource::NoFade, true}}},
        {"fade out restores the gain and stops",
         {{0, FadeOut2, 0.8f, SoundSource::FadeOut, true},
          {500, Update, 0.6f, SoundSource::FadeOut, true},
          {2500, Update, 0.8f, SoundSource::NoFade, false}}},
        // Half-way through a 2 s fade-in the 4 s fade-out is placed 2 s in: half of 0.4 is left.
        {"fade out over a running fade in",
         {{0, FadeIn2, 0.0f, SoundSource::FadeIn, true},
          {1000, Update, 0.4f, SoundSource::FadeIn, true},
          {1000, FadeOut4, 0.4f, SoundSource::FadeOut, true},
          {1000, Update, 0.2f, SoundSource::FadeOut, true},
          {2000, Update, 0.1f, SoundSource::FadeOut, true}}},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and a new source per case keep one fade from reaching into the next.
        ManualClock clock(100000);
        SoundSourcePtr source = playingSource();
        source->setGain(0.8f);
        for(const Step& step : c.steps) {
            clock.setMillis(100000 + step.atMs);
            switch(step.op) {
            case FadeIn2: source->setFading(SoundSource::FadeIn, 2); break;
            case FadeOut2: source->setFading(SoundSource::FadeOut, 2); break;
            case FadeOut4: source->setFading(SoundSource::FadeOut, 4); break;
            case Update: source->update(); break;
            }
            // The source's own value and OpenAL's are both compared, so a fade that changed just
            // one of them would fail.
            EXPECT_NEAR(source->getGain(), step.gain, 1e-4) << "at " << step.atMs << " ms";
            EXPECT_NEAR(alGain(source), step.gain, 1e-4) << "at " << step.atMs << " ms";
            EXPECT_EQ(source->getFadeState(), step.state) << "at " << step.atMs << " ms";
            EXPECT_EQ(source->isPlaying(), step.playing) << "at " << step.atMs << " ms";
        }
    }
}

TEST_F(SoundSourceTest, StopDetachesTheBuffer)
{
    SoundSourcePtr source = playingSource();
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    // Starts at -1 because 0, meaning no buffer, is the answer expected from OpenAL.
    ALint buffer = -1;
    alGetSourcei(source->getSourceId(), AL_BUFFER, &buffer);
    EXPECT_EQ(buffer, 0);
    // Nothing is left to play.
    source->play();
    m_output->render(100);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SoundSourceTest, CombinedSourceDrivesEveryChild)
{
    CombinedSoundSourcePtr combined(new CombinedSoundSource);
    // With no children it has neither an id nor anything to play.
    EXPECT_EQ(combined->getSourceId(), 0u);
    EXPECT_FALSE(combined->isPlaying());

    SoundSourcePtr first = playingSource();
    SoundSourcePtr second = playingSource();
    combined->addSound(first);
    combined->addSound(second);
    EXPECT_TRUE(combined->isPlaying());
    combined->setGain(0.5f);
    EXPECT_FLOAT_EQ(first->getGain(), 0.5f);
    EXPECT_FLOAT_EQ(second->getGain(), 0.5f);
    // Nothing was rendered, so both children were still playing; it is stop that ends them, not
    // the end of their data.
    combined->stop();
    EXPECT_FALSE(combined->isPlaying());
}
