/*
 * Checks a clock that caches its reading, and the time functions beneath it. Clock takes a reading
 * in update() and repeats it until the next update, while stdext::micros() and stdext::millis()
 * follow the time source at the moment of the call. A ManualClock replaces that source while it is
 * in scope, so tests can set exact times. The tests of elapsed and wall time need the real source,
 * so no ManualClock may be alive there.
 */
#include <framework/core/clock.h>
#include <framework/stdext/time.h>
#include <tests/support/manualclock.h>

#include <gtest/gtest.h>

#include <ctime>

TEST(Clock, IsZeroUntilTheFirstUpdate)
{
    Clock clock;
    EXPECT_EQ(clock.micros(), 0);
    EXPECT_EQ(clock.millis(), 0);
    EXPECT_EQ(clock.seconds(), 0.0f);
}

TEST(Clock, UpdateDerivesAllThreeValuesFromOneReading)
{
    struct Case
    {
        stdext::ticks_t micros;
        stdext::ticks_t millis;
        float seconds;
    };
    // Milliseconds are cut, not rounded: 1999 micros give 1, while seconds keep the fraction. One
    // day in micros no longer fits in 32 bits.
    const Case cases[] = {
        {0, 0, 0.0f},
        {1999, 1, 0.001999f},
        {2500000, 2500, 2.5f},
        {86400000000, 86400000, 86400.0f},
    };
    ManualClock manual;
    Clock clock;
    for(const Case& c : cases) {
        manual.setMicros(c.micros);
        clock.update();
        EXPECT_EQ(clock.micros(), c.micros);
        EXPECT_EQ(clock.millis(), c.millis);
        EXPECT_FLOAT_EQ(clock.seconds(), c.seconds);
    }
}

TEST(Clock, SecondsAreSinglePrecision)
{
    // After a day of running, 3 ms do not change the seconds value.
    ManualClock manual;
    Clock clock;
    manual.setMicros(86400000000);
    clock.update();
    const float day = clock.seconds();
    manual.setMicros(86400003000);
    clock.update();
    // Floats near 86400 lie 1/128 s (about 7.8 ms) apart, so 86400.003 rounds back to 86400.
    EXPECT_EQ(clock.seconds(), day);
    EXPECT_EQ(clock.millis(), 86400003);
}

TEST(Clock, KeepsItsSnapshotBetweenUpdates)
{
    // The constructor and advance() count in milliseconds, unlike setMicros().
    ManualClock manual(100);
    Clock clock;
    clock.update();
    manual.advance(50);
    EXPECT_EQ(clock.millis(), 100);
    EXPECT_EQ(stdext::millis(), 150);
    clock.update();
    EXPECT_EQ(clock.millis(), 150);
}

TEST(StdextTime, ElapsedTimeIsMonotonicAndWallTimeIsEpochSeconds)
{
    ASSERT_FALSE(stdext::isManualTime());
    const stdext::ticks_t before = stdext::micros();
    stdext::microsleep(2000);
    const stdext::ticks_t after = stdext::micros();
    EXPECT_GE(after - before, 2000);
    EXPECT_GE(stdext::millis(), before / 1000);

    const stdext::ticks_t wall = stdext::time();
    // The second may change between the two reads, hence the tolerance of 1.
    EXPECT_LE(std::abs(wall - static_cast<stdext::ticks_t>(std::time(nullptr))), 1);
}

TEST(StdextTime, ManualModeReplacesTheClockUntilCleared)
{
    {
        ManualClock manual;
        manual.setMicros(123456789);
        EXPECT_TRUE(stdext::isManualTime());
        EXPECT_EQ(stdext::micros(), 123456789);
        EXPECT_EQ(stdext::millis(), 123456);
    }
    EXPECT_FALSE(stdext::isManualTime());
}

TEST(StdextTime, NonPositiveSleepsReturnAtOnce)
{
    // A negative count taken as a huge unsigned one would sleep for ages.
    const stdext::ticks_t before = stdext::micros();
    for(const stdext::ticks_t value : {0LL, -1LL, -1000000000LL}) {
        stdext::millisleep(value);
        stdext::microsleep(value);
    }
    EXPECT_LT(stdext::micros() - before, 1000000);
}
