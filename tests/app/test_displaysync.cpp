/*
 * Drives the display sync frame by frame on a hand-set clock, with a fake surface in place of the
 * display. A test sets up the surface, switches the sync on and presents frames a chosen time
 * apart. The outcome shows in the background counter's limit: 0 while the compositor wait paces
 * the frames, the refresh rate once the sync falls back to timed mode.
 */
#include <gtest/gtest.h>

#include <framework/core/displaysync.h>
#include <framework/core/framecounter.h>
#include <tests/app/fakedisplaysurface.h>
#include <tests/support/manualclock.h>

namespace {

struct SyncFixture
{
    SyncFixture()
    {
        clock.setMicros(now);
        // A limit other than 0, so that a test can see the sync lift it.
        background.setMaxFps(60);
    }

    // One presented frame whose swap ends now; the clock then moves on by `step` microseconds.
    int64 present(int64 step)
    {
        const int64 end = sync.afterSwap(now);
        now += step;
        clock.setMicros(now);
        return end;
    }

    ManualClock clock;
    int64 now = 5000000;
    FakeDisplaySurface surface;
    FrameCounter background;
    // Members are built in the order declared, so the sync must come after the surface and the
    // counter it takes.
    DisplaySync sync{surface, background};
};

} // namespace

TEST(DisplaySync, RefreshRateOutsideTheRangeCountsAsSixty)
{
    const std::pair<int, int> cases[] = {{0, 60}, {23, 60}, {24, 24}, {144, 144}, {1000, 1000}, {1001, 60}, {-5, 60}};
    for(const auto& [reported, used] : cases) {
        SyncFixture f;
        f.surface.refreshRate = reported;
        f.sync.setEnabled(true);
        EXPECT_EQ(f.sync.getRefreshRate(), used) << reported;
        EXPECT_EQ(f.surface.verticalSync, 0);
        EXPECT_EQ(f.background.getMaxFps(), 0);
        EXPECT_EQ(DisplaySync::modeName(f.sync.mode()), "display");
    }
}

TEST(DisplaySync, ModesWithDisplaySyncOff)
{
    SyncFixture f;
    EXPECT_EQ(DisplaySync::modeName(f.sync.mode()), "limit");
    f.background.setMaxFps(0);
    EXPECT_EQ(DisplaySync::modeName(f.sync.mode()), "unlimited");

    f.sync.setEnabled(true);
    f.sync.setEnabled(false);
    // Switching off keeps the unlimited background and vertical sync off.
    EXPECT_EQ(f.background.getMaxFps(), 0);
    EXPECT_EQ(f.surface.verticalSync, 0);
    EXPECT_EQ(DisplaySync::modeName(f.sync.mode()), "unlimited");
    const int64 swapEnd = f.now;
    EXPECT_EQ(f.present(1000), swapEnd); // no wait while off
    EXPECT_EQ(f.surface.flushWaits, 0);
}

TEST(DisplaySync, FailingCompositorWaitFallsBackAndIsRetriedEveryTenSeconds)
{
    SyncFixture f;
    f.surface.refreshRate = 75;
    f.surface.flushAvailable = false;
    f.sync.setEnabled(true);

    f.present(10000);
    EXPECT_TRUE(f.sync.isTimed());
    EXPECT_EQ(DisplaySync::modeName(f.sync.mode()), "display-timed");
    EXPECT_EQ(f.background.getMaxFps(), 75);
    EXPECT_EQ(f.surface.flushWaits, 1);

    // No further wait while timed; ten seconds after the fallback the wait is tried again.
    int64 end = 0;
    // Frames follow at 5010000, 5020000 and so on. Exactly ten seconds after the fallback still
    // counts as timed, so the loop ends with the frame at 15010000. That frame lifts the limit
    // without waiting; the next one waits, fails and falls back again.
    while(f.sync.isTimed())
        end = f.present(10000);
    EXPECT_GT(end - 5000000, DisplaySync::kTimedRetryInterval);
    EXPECT_LE(end - 5000000, DisplaySync::kTimedRetryInterval + 10000);
    EXPECT_EQ(f.background.getMaxFps(), 0);
    EXPECT_EQ(f.surface.flushWaits, 1);
    f.present(10000);
    EXPECT_EQ(f.surface.flushWaits, 2);
    EXPECT_TRUE(f.sync.isTimed());
}

TEST(DisplaySync, FramesFasterThanMostOfARefreshPeriodSwitchToTheTimedLimit)
{
    // At 60 Hz the bound is 550000 / 60 (about 9167 microseconds a frame on average).
    const std::pair<int64, bool> cases[] = {{8000, true}, {9100, true}, {9200, false}, {16666, false}};
    for(const auto& [step, timed] : cases) {
        SyncFixture f;
        f.surface.refreshRate = 60;
        f.sync.setEnabled(true);
        // One frame more than the window, which gives kWindowFrames whole intervals of `step`. The
        // bound is 55 % of the period, so 9100 is timed and 9200 is not.
        for(int frame = 0; frame <= DisplaySync::kWindowFrames; ++frame)
            f.present(step);
        EXPECT_EQ(f.sync.isTimed(), timed) << step;
        EXPECT_EQ(f.background.getMaxFps(), timed ? 60 : 0) << step;
    }
}

TEST(DisplaySync, FrameEndsAfterTheCompositorWait)
{
    SyncFixture f;
    f.surface.refreshRate = 60;
    // The wait takes 700 microseconds, so the frame ends at 5000000 + 700, not at the swap.
    f.surface.onFlush = [&f] { f.clock.setMicros(f.now + 700); };
    f.sync.setEnabled(true);
    EXPECT_EQ(f.present(16666), 5000700);
}

TEST(DisplaySync, RefreshRateIsReadAgainEveryTwoSecondsAndTheTimedLimitFollows)
{
    SyncFixture f;
    f.surface.refreshRate = 60;
    f.surface.flushAvailable = false;
    f.sync.setEnabled(true);
    f.present(100000);
    ASSERT_EQ(f.background.getMaxFps(), 60);
    const int queries = f.surface.refreshQueries;

    f.surface.refreshRate = 120;
    for(int i = 0; i < 19; ++i)
        f.present(100000);
    EXPECT_EQ(f.surface.refreshQueries, queries);
    // The 19 frames above reach 1.9 s after the first; these two fall at 2.0 and 2.1 s, so one new
    // query is due whether or not the bound itself counts.
    f.present(100000);
    f.present(100000);
    EXPECT_EQ(f.surface.refreshQueries, queries + 1);
    EXPECT_EQ(f.sync.getRefreshRate(), 120);
    EXPECT_EQ(f.background.getMaxFps(), 120);
}
