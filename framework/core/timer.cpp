/*
 * Measures elapsed time as the g_clock reading minus a stored start.
 */
#include <framework/core/timer.h>

#include <framework/core/clock.h>

void Timer::restart()
{
    m_start = g_clock.millis();
    m_stopped = false;
}

stdext::ticks_t Timer::elapsedMillis() const
{
    return g_clock.millis() - m_start;
}
