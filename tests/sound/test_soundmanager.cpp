/*
 * Drives the global sound manager from start to shutdown, first with audio off, where scripts may
 * call the interface but no OpenAL call may follow, then with a loopback output that is rendered
 * on demand. With output, a preloaded sound plays from its buffer, while an uncached one is loaded
 * on the worker and picked up by a later poll. Fades and the poll interval follow a manual clock,
 * and sounds finish when a test renders them. The global managers are started and ended around
 * each test, in an order that matters.
 */
#include <tests/sound/soundtestsupport.h>

#include <chrono>
#include <thread>

#include <framework/core/asyncdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundluafunctions.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/streamsoundsource.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>
#include <tests/support/stdoutcapture.h>

using soundtest::LoopbackTest;
using soundtest::SoundFilesTest;

namespace {

// With audio off, through the scripts' interface.
class AudioOffTest : public SoundFilesTest
{
protected:
    // Lua has to be running before the sound functions are registered in it. No output is adopted,
    // so audio stays off, and the call count is reset last to leave the setup out of it.
    void SetUp() override
    {
        SoundFilesTest::SetUp();
        g_lua.init();
        registerSoundLuaFunctions();
        g_sounds.init();
        soundtest::resetAlCallCount();
    }
    void TearDown() override
    {
        // The count is read after terminate, so shutting down with audio off may not touch OpenAL
        // either.
        g_sounds.terminate();
        EXPECT_EQ(soundtest::alCallCount(), 0);
        g_lua.closeLuaState();
        SoundFilesTest::TearDown();
    }
};

// With the loopback output handed to the manager, and the worker that loads streamed files.
class AudioOnTest : public LoopbackTest
{
protected:
    // The dispatcher is started before any test can queue a load, and the output is adopted after
    // init. The assertion stops a test early if the manager did not take the output.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        g_asyncDispatcher.init();
        g_sounds.init();
        g_sounds.adoptOutputForTests(m_output->device(), m_output->context());
        m_output->handOver();
        ASSERT_TRUE(g_sounds.isAudioEnabled());
        // poll's 100 ms step runs on frame time, which only goes forward between tests.
        s_base += 1000000;
        // The test framework builds a new fixture object for each test, so the base has to be
        // static to carry over: the first test starts at 1000000 ms, the second at 2000000 ms.
        m_clock.setMillis(s_base);
    }
    void TearDown() override
    {
        // The manager goes first, while the dispatcher that runs its loads still exists. One test
        // has already ended both by the time it gets here, so a second terminate has to be
        // harmless.
        g_sounds.terminate();
        g_asyncDispatcher.terminate();
        LoopbackTest::TearDown();
    }

    // One poll 100 ms after the last one.
    void step()
    {
        m_clock.advance(100);
        g_sounds.poll();
    }
    // Polls until every streamed file has arrived (the loads run on the worker).
    void pollUntilLoaded()
    {
        // Gives up after 500 turns, at least 5 s of real time, so that a stuck load fails the test
        // instead of hanging it. Each turn also moves the manual clock by 100 ms, so running fades
        // progress meanwhile.
        for(int i = 0; i < 500 && g_sounds.getPendingStreamCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step();
        }
        // A failed assertion leaves this helper but not the calling test, which goes on with its
        // next line.
        ASSERT_EQ(g_sounds.getPendingStreamCount(), 0u);
    }
    // Plays out whatever the sources hold.
    void renderAll() { m_output->render(200000); }

    ManualClock m_clock;
    static inline stdext::ticks_t s_base = 0;
};

} // namespace

TEST_F(AudioOffTest, ScriptsCannotTurnAudioOnOrPlay)
{
    test::StdoutCapture log;
    // The script stores its results in Lua globals, which the later evalLua calls read back.
    test::runLua(R"(
        g_sounds.enableAudio()         afterEnable = g_sounds.isAudioEnabled()
        g_sounds.setAudioEnabled(true) afterSet = g_sounds.isAudioEnabled()
        g_sounds.disableAudio()        afterDisable = g_sounds.isAudioEnabled()
        played = g_sounds.play('music/theme', 2, 0.5)
        g_sounds.preload('missing')
    )");
    EXPECT_EQ(test::evalLua("afterEnable or afterSet or afterDisable"), "false");
    EXPECT_EQ(test::evalLua("played"), "nil");
    g_sounds.poll();
    EXPECT_TRUE(g_sounds.getSources().empty());
    // Preloading a missing file while audio is off is silent, so scripts do not fill the log.
    EXPECT_EQ(log.text(), "");
}

TEST_F(AudioOffTest, ChannelsKeepTheirStateForScripts)
{
    test::runLua(R"(
        ch = g_sounds.getChannel(3)
        fresh = ch:getGain() == 1 and ch:isEnabled() and ch:getId() == 3
        same = ch == g_sounds.getChannel(3)
        negative = g_sounds.getChannel(-1):getId()
        played = ch:play('a', 0, 1)
        ch:enqueue('a', 0, 0)
        ch:enqueue('b.ogg', 1.5, 0.5)
        ch:setGain(0.25) ch:disable() gainAndOff = ch:getGain() == 0.25 and not ch:isEnabled()
        ch:setEnabled(true)
    )");
    EXPECT_EQ(test::evalLua("fresh and same"), "true");
    EXPECT_EQ(test::evalLua("negative"), "-1");
    EXPECT_EQ(test::evalLua("played"), "nil");
    EXPECT_EQ(test::evalLua("gainAndOff and ch:isEnabled()"), "true");

    // The script and this code reach the same channel object, so what Lua queued can be checked
    // from here.
    SoundChannelPtr channel = g_sounds.getChannel(3);
    ASSERT_EQ(channel->getQueue().size(), 2u);
    // The queue is shuffled, so entries are told apart by name and not by position.
    for(const SoundChannel::QueueEntry& entry : channel->getQueue()) {
        // Names are resolved, and a gain of 0 means full gain.
        if(entry.filename == "/a.ogg")
            EXPECT_FLOAT_EQ(entry.gain, 1.0f);
        else
            EXPECT_TRUE(entry.filename == "/b.ogg" && entry.gain == 0.5f && entry.fadeTime == 1.5f) << entry.filename;
    }

    // The queue grows however long it gets, and stop empties it at any fade time.
    test::runLua("for i = 1, 100 do ch:enqueue('x' .. i, 0, 1) end");
    // The 2 entries from before plus 100 new ones.
    EXPECT_EQ(channel->getQueue().size(), 102u);
    test::runLua("ch:stop(2)");
    EXPECT_TRUE(channel->getQueue().empty());
    test::runLua("ch:enqueue('a', 0, 1) g_sounds.getChannel(1):enqueue('b', 0, 1) g_sounds.stopAll()");
    EXPECT_TRUE(channel->getQueue().empty());
    EXPECT_TRUE(g_sounds.getChannel(1)->getQueue().empty());
}

TEST_F(AudioOnTest, CachedSoundsPlayFromTheirBuffer)
{
    writeOgg("click", 1, 1000);
    g_sounds.preload("click");
    ASSERT_TRUE(g_sounds.hasCachedBuffer("/click.ogg"));

    struct Case
    {
        float fade;
        float gain;
        float expectedGain;
        SoundSource::FadeState fadeState;
    };
    // The third case fades in over 2 s towards 0.5, so its gain right after play is still 0.
    for(const Case& c : {Case{0, 0, 1.0f, SoundSource::NoFade}, Case{0, 0.5f, 0.5f, SoundSource::NoFade},
                         Case{2, 0.5f, 0, SoundSource::FadeIn}}) {
        SoundSourcePtr source = g_sounds.play("click", c.fade, c.gain);
        ASSERT_TRUE(source);
        // Both kinds of source share a base class; the failed cast shows that the buffer was used
        // and no stream was opened.
        EXPECT_FALSE(dynamic_cast<StreamSoundSource*>(source.get()));
        EXPECT_EQ(source->getName(), "/click.ogg");
        EXPECT_FLOAT_EQ(source->getGain(), c.expectedGain);
        EXPECT_EQ(source->getFadeState(), c.fadeState);
        EXPECT_TRUE(source->isPlaying());
    }
    // Nothing has been rendered yet, so none of the three sources can have ended. After the
    // render, one poll removes them.
    EXPECT_EQ(g_sounds.getSources().size(), 3u);
    renderAll();
    step();
    EXPECT_TRUE(g_sounds.getSources().empty());
}

TEST_F(AudioOnTest, LargeSoundsAreNotCached)
{
    // In 16-bit samples, 30000 stereo frames take 120000 bytes, against 2000 for the 1000 mono
    // frames that do get cached in the test above.
    writeOgg("theme", 2, 30000);
    g_sounds.preload("theme");
    EXPECT_FALSE(g_sounds.hasCachedBuffer("/theme.ogg"));
}

TEST_F(AudioOnTest, UncachedSoundsStreamOnceTheirFileHasLoaded)
{
    writeOgg("theme", 2, 30000);
    SoundSourcePtr source = g_sounds.play("theme", 0, 1);
    // The raw pointer stays valid because source holds a reference for the whole test.
    auto* stream = dynamic_cast<StreamSoundSource*>(source.get());
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isWaitingFile());
    pollUntilLoaded();
    EXPECT_FALSE(stream->isWaitingFile());
    EXPECT_TRUE(stream->getSoundFile());
    // OpenAL is asked directly because a stream that still waits for its file also reports that it
    // is playing.
    ALint state = 0;
    alGetSourcei(stream->getSourceId(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);

    // Within 100 ms of a poll the next one does nothing.
    SoundSourcePtr second = g_sounds.play("theme", 0, 1);
    // The worker gets 200 ms of real time to finish the load, but the manual clock moves only 9
    // times 10 ms, 90 ms in all. The file is therefore still counted as pending until a poll
    // passes the 100 ms mark.
    for(int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_clock.advance(i < 9 ? 10 : 0);
        g_sounds.poll();
    }
    EXPECT_EQ(g_sounds.getPendingStreamCount(), 1u);
    pollUntilLoaded();
    EXPECT_FALSE(static_cast<StreamSoundSource*>(second.get())->isWaitingFile());
}

TEST_F(AudioOnTest, FailedLoadsStopTheirStream)
{
    m_dir.write("broken.ogg", "RIFF....WAVE");
    test::StdoutCapture log;
    SoundSourcePtr source = g_sounds.play("broken", 0, 1);
    ASSERT_TRUE(source);
    // A load that fails also leaves the pending count, so this ends for a broken file too.
    pollUntilLoaded();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(g_sounds.getSources().empty());
    EXPECT_EQ(log.count("unknown sound file format /broken.ogg"), 1u);

    // Loads that no worker runs: one dropped by the dispatcher counts as no file, and
    // terminate does not wait for one that never starts.
    writeOgg("theme", 1, 1000);
    // With the dispatcher stopped, the load stays queued and the poll finds it unfinished.
    // Terminating the dispatcher drops it, and the next poll then ends the source.
    g_asyncDispatcher.stop();
    source = g_sounds.play("theme", 0, 1);
    step();
    EXPECT_EQ(g_sounds.getPendingStreamCount(), 1u);
    g_asyncDispatcher.terminate();
    step();
    EXPECT_EQ(g_sounds.getPendingStreamCount(), 0u);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(g_sounds.getSources().empty());

    source = g_sounds.play("theme", 0, 1);
    step();
    EXPECT_EQ(g_sounds.getPendingStreamCount(), 1u);
    // Real time is measured here, since the manual clock would stand still during a blocking wait.
    const auto start = std::chrono::steady_clock::now();
    g_sounds.terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(AudioOnTest, ChannelsPlayTheirQueueInTurnAtTheirGain)
{
    writeOgg("a", 1, 1000);
    writeOgg("b", 1, 1000);
    g_sounds.preload("a");
    g_sounds.preload("b");
    SoundChannelPtr channel = g_sounds.getChannel(1);

    channel->setGain(0.5f);
    SoundSourcePtr played = channel->play("a", 0, 0.5f);
    ASSERT_TRUE(played);
    // The channel's gain multiplies the sound's own: 0.5 times 0.5 is 0.25.
    EXPECT_FLOAT_EQ(played->getGain(), 0.25f);
    channel->setGain(0);
    // With the channel at 0 the product is 0, which play takes as full gain, so the sound is heard
    // at 1. Playing it also stops the sound the channel had before.
    EXPECT_FLOAT_EQ(channel->play("a", 0, 0.5f)->getGain(), 1.0f);
    EXPECT_FALSE(played->isPlaying());
    channel->setGain(1);

    // The queue repeats in the order of the last shuffle.
    channel->stop(0);
    channel->enqueue("a", 0, 1);
    channel->enqueue("b", 0, 1);
    // The order is read after both enqueues, because adding an entry can shuffle the queue again.
    const std::string first = channel->getQueue()[0].filename, second = channel->getQueue()[1].filename;
    std::vector<std::string> heard;
    // The poll starts the next entry and the render plays it out, so the following poll finds the
    // channel free. The third turn wraps around to the first entry.
    for(int i = 0; i < 3; ++i) {
        step();
        ASSERT_TRUE(channel->getCurrentSource());
        heard.push_back(channel->getCurrentSource()->getName());
        renderAll();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{first, second, first}));

    // Disabled, the channel drops its sound and starts none.
    channel->disable();
    EXPECT_FALSE(channel->getCurrentSource());
    step();
    EXPECT_FALSE(channel->getCurrentSource());
    // Enabling starts the queue at once, without waiting for a poll.
    channel->enable();
    EXPECT_TRUE(channel->getCurrentSource());
}

TEST_F(AudioOnTest, StopWithAFadeKeepsTheSourceUntilItEnds)
{
    writeOgg("theme", 1, 1000);
    g_sounds.preload("theme");
    SoundChannelPtr channel = g_sounds.getChannel(7);
    SoundSourcePtr source = channel->play("theme", 0, 1);
    channel->enqueue("theme", 0, 1);
    channel->stop(2);
    EXPECT_TRUE(channel->getQueue().empty());
    EXPECT_EQ(channel->getCurrentSource(), source);
    EXPECT_EQ(source->getFadeState(), SoundSource::FadeOut);

    // With the 100 ms of step, 1100 ms of the 2 s fade have passed: 1 - 1.1 / 2 = 0.45. The second
    // round reaches 2200 ms, past the end, and the emptied queue has nothing to follow.
    m_clock.advance(1000);
    step();
    EXPECT_EQ(channel->getCurrentSource(), source);
    EXPECT_NEAR(source->getGain(), 0.45f, 0.01f);
    m_clock.advance(1000);
    step();
    EXPECT_FALSE(channel->getCurrentSource());
    EXPECT_FALSE(source->isPlaying());
}
