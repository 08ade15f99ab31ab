#include <framework/stdext/time.h>

#include <windows.h>

// Older headers lack the flag; systems that do not know it refuse the timer.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace stdext {
namespace {

// The calling thread's timer. The high-resolution flag makes its wait end as close to the due
// time as the system can, where a plain timer or Sleep waits for the next scheduler tick.
class ThreadTimer
{
public:
    ThreadTimer()
        : m_handle(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          SYNCHRONIZE | TIMER_MODIFY_STATE))
    {}
    ~ThreadTimer()
    {
        if(m_handle)
            CloseHandle(m_handle);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    // Whether the timer ran the whole time out; false when there is no timer or it failed.
    bool wait(ticks_t us)
    {
        if(!m_handle)
            return false;
        LARGE_INTEGER due;
        // Negative: relative to now, in 100-nanosecond units.
        due.QuadPart = -us * 10;
        if(!SetWaitableTimer(m_handle, &due, 0, nullptr, nullptr, FALSE))
            return false;
        return WaitForSingleObject(m_handle, INFINITE) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_handle;
};

} // namespace

void microsleep(ticks_t us)
{
    // Made on the thread's first call, a call with 0 too, and closed when the thread ends.
    thread_local ThreadTimer timer;
    if(us <= 0 || timer.wait(us))
        return;
    sleep_nanos(us * 1000);
}

} // namespace stdext
