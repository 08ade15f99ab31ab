// The precise sleep's per-thread timer: made on a thread's first call, kept for its later calls
// and closed when the thread ends.
#include <framework/stdext/time.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// The process's open handles among the low handle values (the system hands them out from the
// bottom), found by asking each value for its flags.
std::set<HANDLE> openHandles()
{
    std::set<HANDLE> handles;
    DWORD flags = 0;
    for(uintptr_t value = 4; value < 0x4000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        if(GetHandleInformation(handle, &flags))
            handles.insert(handle);
    }
    return handles;
}

// Only a waitable timer can be cancelled.
bool isTimer(HANDLE handle)
{
    return CancelWaitableTimer(handle) != 0;
}

// The waitable timers among the handles opened since.
std::vector<HANDLE> addedTimers(const std::set<HANDLE>& before, const std::set<HANDLE>& after)
{
    std::vector<HANDLE> timers;
    for(HANDLE handle : after)
        if(!before.count(handle) && isTimer(handle))
            timers.push_back(handle);
    return timers;
}

} // namespace

TEST(StdextTimeWindows, EachThreadKeepsOneTimerForItsLife)
{
    std::vector<HANDLE> madeByZero;
    std::vector<HANDLE> madeBySleeps;
    stdext::ticks_t slept = 0;
    std::thread([&] {
        const std::set<HANDLE> before = openHandles();
        stdext::microsleep(0);
        const std::set<HANDLE> afterZero = openHandles();
        madeByZero = addedTimers(before, afterZero);
        const stdext::ticks_t start = stdext::micros();
        for(int i = 0; i < 5; ++i)
            stdext::microsleep(4000);
        slept = stdext::micros() - start;
        madeBySleeps = addedTimers(afterZero, openHandles());
    }).join();

    ASSERT_EQ(madeByZero.size(), 1u) << "a call with 0 makes the thread's timer";
    EXPECT_TRUE(madeBySleeps.empty()) << "later calls reuse it";
    EXPECT_GE(slept, 20000);
    EXPECT_FALSE(isTimer(madeByZero.front())) << "the timer is closed with its thread";
}
