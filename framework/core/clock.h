#pragma once

#include <framework/stdext/time.h>

// The frame clock: a snapshot of the elapsed time taken by the frame loop, so that everything
// done between two updates sees the same time. Belongs to the main thread.
class Clock
{
public:
    void update();

    stdext::ticks_t micros() const { return m_micros; }
    stdext::ticks_t millis() const { return m_millis; }
    float seconds() const { return m_seconds; }

private:
    stdext::ticks_t m_micros = 0;
    stdext::ticks_t m_millis = 0;
    float m_seconds = 0.0f;
};

extern Clock g_clock;
