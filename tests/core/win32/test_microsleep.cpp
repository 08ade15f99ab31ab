// The precise sleep's per-thread timer: made on a thread's first call, kept for its later calls
// and closed when the thread ends.
#include <framework/stdext/time.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

DWORD handleCount()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

} // namespace

TEST(StdextTimeWindows, EachThreadKeepsOneTimerForItsLife)
{
    DWORD beforeFirst = 0;
    DWORD afterZero = 0;
    DWORD afterSleeps = 0;
    stdext::ticks_t slept = 0;
    const DWORD beforeThread = handleCount();
    std::thread([&] {
        beforeFirst = handleCount();
        stdext::microsleep(0);
        afterZero = handleCount();
        const stdext::ticks_t start = stdext::micros();
        for(int i = 0; i < 5; ++i)
            stdext::microsleep(4000);
        slept = stdext::micros() - start;
        afterSleeps = handleCount();
    }).join();

    EXPECT_EQ(afterZero, beforeFirst + 1) << "a call with 0 makes the thread's timer";
    EXPECT_EQ(afterSleeps, afterZero) << "later calls reuse it";
    EXPECT_GE(slept, 20000);
    EXPECT_EQ(handleCount(), beforeThread) << "the timer is closed with its thread";
}
