#pragma once

#include <framework/core/clock.h>
#include <framework/stdext/time.h>

// Puts stdext::millis/micros in test mode for its lifetime and keeps g_clock updated, as the
// frame loop would after each step. Nested instances restore the time of the outer one.
class ManualClock
{
public:
    explicit ManualClock(stdext::ticks_t startMillis = 0)
        : m_outerWasManual(stdext::isManualTime()), m_outerMicros(stdext::micros())
    {
        setMillis(startMillis);
    }
    ~ManualClock()
    {
        if(m_outerWasManual)
            stdext::setManualMicros(m_outerMicros);
        else
            stdext::clearManualMicros();
        g_clock.update();
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void setMicros(stdext::ticks_t us)
    {
        m_micros = us;
        stdext::setManualMicros(us);
        g_clock.update();
    }
    void setMillis(stdext::ticks_t ms) { setMicros(ms * 1000); }
    void advance(stdext::ticks_t ms) { setMicros(m_micros + ms * 1000); }

    stdext::ticks_t millis() const { return m_micros / 1000; }

private:
    bool m_outerWasManual;
    stdext::ticks_t m_outerMicros;
    stdext::ticks_t m_micros = 0;
};
