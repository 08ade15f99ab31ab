/*
 * Runs a callback at a due time on g_clock and, while cycles remain, again one period later.
 * execute counts the cycle, and nextCycle then either moves the due time on or releases the
 * callback. Cancelling also informs the dispatcher whose queue holds the event.
 */
#include <framework/core/scheduledevent.h>

#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>

ScheduledEvent::ScheduledEvent(Callback callback, int32_t delay, int32_t maxCycles)
    : Event(std::move(callback)), m_ticks(g_clock.millis() + delay), m_delay(delay), m_maxCycles(maxCycles)
{}

bool ScheduledEvent::hasCyclesLeft() const
{
    return m_maxCycles == 0 || m_cyclesExecuted < m_maxCycles;
}

void ScheduledEvent::execute()
{
    if(!m_canceled && m_callback && hasCyclesLeft()) {
        // Run a copy: the callback may cancel its own event, which releases m_callback.
        Callback callback = m_callback;
        callback();
        m_executed = true;
    } else {
        m_callback = nullptr;
    }
    ++m_cyclesExecuted;
}

void ScheduledEvent::cancel()
{
    // Remembered beforehand, so that a second cancel is not reported to the dispatcher again.
    const bool wasCanceled = m_canceled;
    Event::cancel();
    if(!wasCanceled && m_queue)
        m_queue->scheduledCanceled();
}

bool ScheduledEvent::nextCycle()
{
    if(m_callback && !m_canceled && hasCyclesLeft()) {
        m_ticks += m_delay;
        return true;
    }
    m_callback = nullptr;
    return false;
}

void ScheduledEvent::skipMissedCycles(stdext::ticks_t now)
{
    if(m_ticks <= now)
        m_ticks = now + m_delay;
}

// Unsigned subtraction stays right across the 32-bit wrap: due at 5 with the clock at 4294967290
// gives 11.
int32_t ScheduledEvent::remainingTicks() const
{
    const auto now = static_cast<uint32_t>(g_clock.millis());
    return static_cast<int32_t>(static_cast<uint32_t>(m_ticks) - now);
}
