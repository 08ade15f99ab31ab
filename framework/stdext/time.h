#pragma once

#include <ctime>

#include <framework/stdext/types.h>

namespace stdext {

using ticks_t = int64;

// Seconds since the Unix epoch (wall time).
ticks_t time();

// A file time (100-nanosecond intervals since 1601-01-01 UTC, the unit of Windows file times)
// from Unix time.
int64 file_time_from_unix(int64 seconds, int64 nanoseconds);

// The local calendar time of a moment, safe to call from any thread; false when the system
// cannot convert it.
bool local_time(std::time_t moment, std::tm& local);

// Elapsed time since the process start instant, read on every call. The count is monotonic:
// setting the system time back does not move it.
ticks_t millis();
ticks_t micros();

// Sleeps that long; 0 or less returns at once. Interrupted sleeps resume for the time left.
void millisleep(ticks_t ms);
void sleep_nanos(ticks_t ns);
// The frame loop's precise sleep. On Windows each calling thread keeps a high-resolution
// waitable timer for it, made on its first call (a call with 0 too); without one, or when the
// timer fails, it sleeps as millisleep does.
void microsleep(ticks_t us);

// Test mode: while a manual time is set, millis() and micros() return it instead of reading the
// clock. Any thread may read it.
void setManualMicros(ticks_t us);
void clearManualMicros();
bool isManualTime();

} // namespace stdext
