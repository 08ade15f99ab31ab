#include <gtest/gtest.h>

#include <framework/core/framecounter.h>
#include <tests/support/manualclock.h>

TEST(FrameCounter, LimitIsClampedAndSetsTheInterval)
{
    struct Case
    {
        int requested;
        int stored;
        int64 interval;
    };
    const Case cases[] = {{60, 60, 16666}, {144, 144, 6944}, {5000, 1000, 1000}, {1000, 1000, 1000},
                          {0, 0, 0},       {-3, 0, 0},       {1, 1, 1000000}};
    for(const Case& c : cases) {
        FrameCounter counter;
        EXPECT_EQ(counter.setMaxFps(c.requested), c.interval) << c.requested;
        EXPECT_EQ(counter.getMaxFps(), c.stored) << c.requested;
        EXPECT_EQ(counter.getNextFrameAt(), 0) << c.requested;
    }
}

TEST(FrameCounter, CadenceKeepsOrRestarts)
{
    // Due at 1 s; the frame drawn `late` microseconds after that.
    struct Case
    {
        int64 late;
        int64 nextDue;
    };
    const int64 due = 1000000;
    const Case cases[] = {
        {0, due + 16666},             // on time
        {20000, due + 16666},         // less than two intervals late: the cadence holds
        {33331, due + 16666},         // just below two intervals
        {33332, due + 33332 + 16666}, // two intervals late: restart from the frame
        {40000, due + 40000 + 16666},
    };
    for(const Case& c : cases) {
        ManualClock clock;
        FrameCounter counter;
        counter.setMaxFps(60);
        clock.setMicros(due - 16666);
        counter.processNextFrame(); // next due at `due`
        ASSERT_EQ(counter.getNextFrameAt(), due);
        clock.setMicros(due + c.late);
        EXPECT_TRUE(counter.canRender());
        counter.processNextFrame();
        EXPECT_EQ(counter.getNextFrameAt(), c.nextDue) << c.late;
    }
}

TEST(FrameCounter, EarlyFrameRestartsTheCadenceAndUnlimitedAlwaysRenders)
{
    ManualClock clock;
    FrameCounter counter;
    counter.setMaxFps(60);
    clock.setMicros(100000);
    counter.processNextFrame();
    clock.setMicros(105000); // a repaint before the frame is due
    EXPECT_FALSE(counter.canRender());
    EXPECT_EQ(counter.remainingTicks(), 100000 + 16666 - 105000);
    counter.processNextFrame();
    EXPECT_EQ(counter.getNextFrameAt(), 105000 + 16666);

    counter.setMaxFps(0);
    EXPECT_TRUE(counter.canRender());
    EXPECT_EQ(counter.remainingTicks(), 0);
    counter.processNextFrame();
    EXPECT_EQ(counter.getNextFrameAt(), 0);
}

TEST(FrameCounter, CountsFramesOfEachFullSecond)
{
    ManualClock clock;
    FrameCounter counter; // its first second starts now, at 0
    counter.setMaxFps(0);
    for(int i = 1; i <= 10; ++i) {
        clock.setMicros(i * 100000 - 1);
        counter.processNextFrame();
        // The second is complete only once more than 999999 microseconds have passed.
        EXPECT_FALSE(counter.update()) << i;
    }
    clock.setMicros(1000000);
    EXPECT_TRUE(counter.update());
    EXPECT_EQ(counter.getFps(), 10);
    // The first frame counts the whole time since process start.
    EXPECT_EQ(counter.getAverageFrameTime(), 999999 / 10);
    EXPECT_FALSE(counter.update());

    clock.setMicros(2000001);
    EXPECT_TRUE(counter.update());
    EXPECT_EQ(counter.getFps(), 0);
    EXPECT_EQ(counter.getAverageFrameTime(), 0);
}

TEST(FrameCounter, PartialRateAndFrameTimePercent)
{
    ManualClock clock;
    FrameCounter counter;
    counter.setMaxFps(50);                                // interval 20000
    EXPECT_FLOAT_EQ(counter.getFrameTimePercent(), 0.0f); // no average yet: 0 against 20000
    for(int i = 1; i <= 3; ++i) {
        clock.setMicros(i * 15000);
        counter.processNextFrame();
    }
    clock.setMicros(45000);
    counter.update(); // 45000 > 41000 since the start: three frames in 0.045 s
    EXPECT_NEAR(counter.getPartialFps(), 3 / 0.045f, 0.01f);

    for(int i = 4; i <= 50; ++i) {
        clock.setMicros(i * 15000);
        counter.processNextFrame();
    }
    clock.setMicros(1000001);
    ASSERT_TRUE(counter.update());
    EXPECT_EQ(counter.getAverageFrameTime(), 15000);
    EXPECT_FLOAT_EQ(counter.getFrameTimePercent(), (20000.0f - 5000.0f) * 100.0f / 20000.0f);

    FrameCounter unlimited;
    EXPECT_FLOAT_EQ(unlimited.getFrameTimePercent(), 100.0f);
}
