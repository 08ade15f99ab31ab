#pragma once

// The manual clock of the fuzz targets whose inputs schedule events: time stands still while an
// input's step runs, as within a frame, and passes between steps, so that what a step scheduled
// runs and lets go of what it holds instead of piling up over the whole run.
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <framework/stdext/time.h>

namespace fuzz {

// Moves the clock on by the given time and runs what fell due.
inline void letTimePass(stdext::ticks_t micros)
{
    static stdext::ticks_t now = stdext::micros();
    now += micros;
    stdext::setManualMicros(now);
    g_clock.update();
    g_dispatcher.poll();
}

// Moves the clock on by an hour a few times, running what fell due each time: expiries,
// removals and the steps of long flights, so that the next input starts with nothing scheduled
// by this one.
inline void letHoursPass()
{
    constexpr stdext::ticks_t kHourMicros = 3600LL * 1000 * 1000;
    for(int i = 0; i < 4; ++i)
        letTimePass(kHourMicros);
}

} // namespace fuzz
