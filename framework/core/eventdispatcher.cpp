#include <framework/core/eventdispatcher.h>

#include <framework/core/clock.h>
#include <framework/core/logger.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>


EventDispatcher::EventDispatcher() : m_owner(std::this_thread::get_id()) {}

EventDispatcher::~EventDispatcher()
{
    // Events held elsewhere outlive the dispatcher: they must not reach it when cancelled.
    for(const ScheduledEventPtr& event : m_scheduled)
        event->m_queue = nullptr;
}

EventPtr EventDispatcher::addEvent(const Callback& callback, bool pushFront)
{
    if(m_disabled)
        return EventPtr(new Event(nullptr));

    EventPtr event(new Event(callback));
    if(pushFront) {
        m_events.push_front(event);
        ++m_passSize;
    } else {
        m_events.push_back(event);
    }
    return event;
}

ScheduledEventPtr EventDispatcher::scheduleEvent(const Callback& callback, int32_t delay)
{
    return addScheduled(callback, delay, 1);
}

ScheduledEventPtr EventDispatcher::cycleEvent(const Callback& callback, int32_t delay)
{
    return addScheduled(callback, delay, 0);
}

ScheduledEventPtr EventDispatcher::addScheduled(const Callback& callback, int32_t delay, int32_t maxCycles)
{
    if(m_disabled)
        return ScheduledEventPtr(new ScheduledEvent(nullptr, delay, maxCycles));

    ScheduledEventPtr event(new ScheduledEvent(callback, delay, maxCycles));
    pushScheduled(event);
    return event;
}

void EventDispatcher::postEvent(Callback callback)
{
    if(std::this_thread::get_id() == m_owner) {
        addEvent(callback);
        return;
    }
    std::lock_guard<std::mutex> lock(m_inboxMutex);
    if(!m_disabled)
        m_inbox.push_back(std::move(callback));
}

void EventDispatcher::takeInbox()
{
    std::vector<Callback> arrived;
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        arrived.swap(m_inbox);
    }
    // Events are counted objects of this thread, so they are made here, not by the poster.
    for(Callback& callback : arrived)
        m_events.push_back(EventPtr(new Event(std::move(callback))));
}

bool EventDispatcher::hasQueuedEvents()
{
    takeInbox();
    return !m_events.empty();
}

void EventDispatcher::poll()
{
    pollScheduled();
    pollEvents();
}

void EventDispatcher::pollScheduled()
{
    // Bounded, so that a batch falling due together cannot hold the frame loop; the heap keeps
    // the rest in their order for the next poll.
    const size_t limit = std::min(m_scheduled.size(), kMaxScheduledPerPoll);
    for(size_t i = 0; i < limit && !m_scheduled.empty(); ++i) {
        ScheduledEventPtr event = m_scheduled.front();
        if(event->remainingTicks() > 0)
            break;
        popScheduled();
        event->execute();
        if(event->nextCycle()) {
            event->skipMissedCycles(g_clock.millis());
            pushScheduled(event);
        }
    }
}

void EventDispatcher::pollEvents()
{
    takeInbox();
    m_passSize = static_cast<int32_t>(m_events.size());
    if(m_passSize == 0)
        return;

    for(int pass = 1;; ++pass) {
        // m_passSize is read at every step: addEvent with pushFront raises it.
        for(int32_t i = 0; i < m_passSize && !m_events.empty(); ++i) {
            EventPtr event = std::move(m_events.front());
            m_events.pop_front();
            event->execute();
        }
        takeInbox();
        m_passSize = static_cast<int32_t>(m_events.size());
        if(m_passSize == 0)
            return;
        if(pass == kMaxPasses)
            break;
    }
    reportOverflow();
}

void EventDispatcher::reportOverflow()
{
    if(!m_overflowTimer) {
        // The first overflow only starts the timer.
        m_overflowTimer.emplace();
        return;
    }
    if(!m_overflowTimer->isStopped() && m_overflowTimer->elapsedMillis() > kOverflowReportMillis) {
        g_logger.error("ATTENTION the event list is not getting empty, this could be caused by some bad code");
        m_overflowTimer->restart();
    }
}

void EventDispatcher::shutdown()
{
    // Bounded, so that an event that keeps re-adding itself cannot hang the exit.
    for(int polls = 0; hasQueuedEvents(); ++polls) {
        if(polls == kMaxShutdownPolls) {
            g_logger.warning("dispatcher shutdown dropped " + std::to_string(m_events.size()) +
                             " events still queued after " + std::to_string(kMaxShutdownPolls) + " polls");
            m_events.clear();
            break;
        }
        poll();
    }

    while(!m_scheduled.empty())
        popScheduled()->cancel();

    std::lock_guard<std::mutex> lock(m_inboxMutex);
    m_disabled = true;
    m_inbox.clear();
}

void EventDispatcher::pushScheduled(const ScheduledEventPtr& event)
{
    // Sift up while the new event ranks strictly before its parent.
    event->m_queue = this;
    m_scheduled.push_back(event);
    size_t index = m_scheduled.size() - 1;
    while(index > 0) {
        const size_t parent = (index - 1) / 2;
        if(!m_scheduled[parent]->ranksAfter(*m_scheduled[index]))
            break;
        std::swap(m_scheduled[parent], m_scheduled[index]);
        index = parent;
    }
}

ScheduledEventPtr EventDispatcher::popScheduled()
{
    ScheduledEventPtr top = std::move(m_scheduled.front());
    top->m_queue = nullptr;
    if(top->isCanceled())
        --m_canceledScheduled;
    if(m_scheduled.size() > 1)
        m_scheduled.front() = std::move(m_scheduled.back());
    m_scheduled.pop_back();

    // Sift down, following the child that ranks earlier (the right one when both rank the same).
    const size_t size = m_scheduled.size();
    size_t index = 0;
    while(true) {
        const size_t left = 2 * index + 1;
        if(left >= size)
            break;
        const size_t right = left + 1;
        size_t child = left;
        if(right < size && !m_scheduled[right]->ranksAfter(*m_scheduled[left]))
            child = right;
        if(!m_scheduled[index]->ranksAfter(*m_scheduled[child]))
            break;
        std::swap(m_scheduled[index], m_scheduled[child]);
        index = child;
    }
    return top;
}

void EventDispatcher::scheduledCanceled()
{
    // Dropping them once they are more than half keeps the heap within twice the events that
    // can still run, at a constant cost per cancel.
    if(++m_canceledScheduled * 2 > m_scheduled.size())
        dropCanceledScheduled();
}

void EventDispatcher::dropCanceledScheduled()
{
    const auto canceled = std::partition(m_scheduled.begin(), m_scheduled.end(),
                                         [](const ScheduledEventPtr& event) { return !event->isCanceled(); });
    // Released only once the heap is whole again: the last reference may go with them.
    std::vector<ScheduledEventPtr> dropped(std::make_move_iterator(canceled),
                                           std::make_move_iterator(m_scheduled.end()));
    m_scheduled.erase(canceled, m_scheduled.end());
    std::make_heap(m_scheduled.begin(), m_scheduled.end(),
                   [](const ScheduledEventPtr& a, const ScheduledEventPtr& b) { return a->ranksAfter(*b); });
    m_canceledScheduled = 0;
    for(const ScheduledEventPtr& event : dropped)
        event->m_queue = nullptr;
}
