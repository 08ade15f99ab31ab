#pragma once

#include <framework/core/eventdispatcher.h>
#include <tests/support/manualclock.h>

// Polls the dispatcher as the frame loop does.
inline void pumpDispatcher(int polls = 1, EventDispatcher& dispatcher = g_dispatcher)
{
    for(int i = 0; i < polls; ++i)
        dispatcher.poll();
}

// Moves the manual clock on in steps of `step` ms, polling once after every step.
inline void advanceAndPump(ManualClock& clock, stdext::ticks_t ms, stdext::ticks_t step = 1,
                           EventDispatcher& dispatcher = g_dispatcher)
{
    for(stdext::ticks_t done = 0; done < ms; done += step) {
        clock.advance(step < ms - done ? step : ms - done);
        dispatcher.poll();
    }
}
