#pragma once

#include <framework/stdext/time.h>

// A millisecond stopwatch on g_clock; running from construction.
class Timer
{
public:
    Timer() { restart(); }

    void restart();
    void stop() { m_stopped = true; }
    // Moves the start by the milliseconds: a negative value makes the timer older.
    void adjust(stdext::ticks_t millis) { m_start += millis; }

    // Keeps counting while stopped.
    stdext::ticks_t elapsedMillis() const;
    bool isStopped() const { return m_stopped; }

private:
    stdext::ticks_t m_start = 0;
    bool m_stopped = false;
};
