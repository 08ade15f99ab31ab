#pragma once

#include <framework/core/event.h>
#include <framework/stdext/time.h>

#include <cstdint>

class EventDispatcher;

// An event due at a time of g_clock; repeats every `delay` ms up to `maxCycles` runs
// (0: until cancelled).
class ScheduledEvent : public Event
{
public:
    ScheduledEvent(Callback callback, int32_t delay, int32_t maxCycles);

    void execute() override;
    // Also tells the dispatcher whose heap holds the event, which drops cancelled events
    // once they are many.
    void cancel() override;
    // Moves the due time one period on, counted from the previous due time; false when the
    // event is spent (its callback is then released).
    bool nextCycle();
    // A due time already past (a poll came more than a period late) moves a period past `now`:
    // a late event runs once, not once for every period it missed.
    void skipMissedCycles(stdext::ticks_t now);

    // Due time and distance to it, as wrapped 32-bit millisecond counts.
    int32_t ticks() const { return static_cast<int32_t>(static_cast<uint32_t>(m_ticks)); }
    int32_t remainingTicks() const;

    int32_t delay() const { return m_delay; }
    int32_t maxCycles() const { return m_maxCycles; }
    int32_t cyclesExecuted() const { return m_cyclesExecuted; }

    // Heap order of the dispatcher: compares the wrapped due times themselves.
    bool ranksAfter(const ScheduledEvent& other) const { return ticks() > other.ticks(); }

private:
    friend class EventDispatcher;

    bool hasCyclesLeft() const;

    stdext::ticks_t m_ticks;
    int32_t m_delay;
    int32_t m_maxCycles;
    int32_t m_cyclesExecuted = 0;
    // The dispatcher whose heap holds the event; null while it is not queued.
    EventDispatcher* m_queue = nullptr;
};

using ScheduledEventPtr = stdext::shared_object_ptr<ScheduledEvent>;
