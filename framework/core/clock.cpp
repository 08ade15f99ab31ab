/*
 * Derives microseconds, milliseconds and seconds from one reading, so they agree.
 */
#include <framework/core/clock.h>


void Clock::update()
{
    const stdext::ticks_t now = stdext::micros();
    m_micros = now;
    m_millis = now / 1000;
    m_seconds = static_cast<float>(now) / 1000000.0f;
}
