#include <framework/stdext/time.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace stdext {

namespace {

ticks_t monotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ticks_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Taken on first use; the static below makes that first use happen before main.
ticks_t startInstant()
{
    static const ticks_t s_start = monotonicNanos();
    return s_start;
}
const ticks_t s_takeStartBeforeMain = startInstant();

std::atomic<bool> s_manual{false};
std::atomic<ticks_t> s_manualMicros{0};

} // namespace

// The standard library's sleep goes on after a signal until the whole time has passed, and
// sleeps on every system (the C library of Windows builds knows no monotonic clock_nanosleep).
void sleep_nanos(ticks_t ns)
{
    if(ns > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

ticks_t time()
{
    return static_cast<ticks_t>(std::time(nullptr));
}

ticks_t micros()
{
    if(s_manual.load(std::memory_order_acquire))
        return s_manualMicros.load(std::memory_order_relaxed);
    return (monotonicNanos() - startInstant()) / 1000;
}

ticks_t millis()
{
    if(s_manual.load(std::memory_order_acquire))
        return s_manualMicros.load(std::memory_order_relaxed) / 1000;
    return (monotonicNanos() - startInstant()) / 1000000;
}

void millisleep(ticks_t ms)
{
    if(ms > 0)
        sleep_nanos(ms * 1000000);
}

void setManualMicros(ticks_t us)
{
    s_manualMicros.store(us, std::memory_order_relaxed);
    s_manual.store(true, std::memory_order_release);
}

void clearManualMicros()
{
    s_manual.store(false, std::memory_order_release);
}

bool isManualTime()
{
    return s_manual.load(std::memory_order_acquire);
}

int64 file_time_from_unix(int64 seconds, int64 nanoseconds)
{
    constexpr int64 kSecondsFrom1601To1970 = 11644473600LL;
    return (seconds + kSecondsFrom1601To1970) * 10000000LL + nanoseconds / 100;
}

} // namespace stdext
