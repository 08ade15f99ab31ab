/*
 * Moves a manual clock under Timer to show that elapsed time runs from construction or the last
 * restart, and that stopping changes only the stopped flag.
 */
#include <framework/core/timer.h>
#include <tests/support/manualclock.h>

#include <gtest/gtest.h>

TEST(Timer, CountsClockMillisFromItsLastRestart)
{
    ManualClock clock(0);
    Timer timer;
    EXPECT_FALSE(timer.isStopped());
    EXPECT_EQ(timer.elapsedMillis(), 0);

    clock.advance(250);
    EXPECT_EQ(timer.elapsedMillis(), 250);

    timer.stop();
    clock.advance(50);
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.elapsedMillis(), 300); // keeps counting while stopped

    timer.restart();
    EXPECT_FALSE(timer.isStopped());
    EXPECT_EQ(timer.elapsedMillis(), 0);
    clock.advance(7);
    EXPECT_EQ(timer.elapsedMillis(), 7);
}

TEST(Timer, SeesOnlyTheClockSnapshot)
{
    ManualClock clock(1000);
    Timer timer;
    // Time passes but the frame clock is not updated.
    stdext::setManualMicros(5000 * 1000);
    // The timer reads g_clock's stored 1000 ms until update() takes in the new time; then 5000 -
    // 1000 gives 4000.
    EXPECT_EQ(timer.elapsedMillis(), 0);
    g_clock.update();
    EXPECT_EQ(timer.elapsedMillis(), 4000);
}
