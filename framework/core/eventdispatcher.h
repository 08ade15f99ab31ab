#pragma once

#include <framework/core/event.h>
#include <framework/core/scheduledevent.h>
#include <framework/core/timer.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The main thread's queue of deferred work: callbacks run from poll, in order, after a delay or
// periodically. Everything but postEvent belongs to the thread that constructed the dispatcher.
class EventDispatcher
{
public:
    using Callback = Event::Callback;

    EventDispatcher();
    ~EventDispatcher();

    EventPtr addEvent(const Callback& callback, bool pushFront = false);
    ScheduledEventPtr scheduleEvent(const Callback& callback, int32_t delay);
    ScheduledEventPtr cycleEvent(const Callback& callback, int32_t delay);

    // Safe from any thread. On the owner thread it is addEvent at the back; elsewhere the
    // callback waits in an inbox that poll moves to the back of the queue.
    void postEvent(Callback callback);

    void poll();
    // Runs what is queued (a bounded number of polls), cancels the scheduled events and
    // disables the dispatcher for good.
    void shutdown();

    // Scheduled events in the heap, cancelled ones not yet dropped included.
    size_t scheduledCount() const { return m_scheduled.size(); }

    // Polls that shutdown makes before it drops what is still queued.
    static constexpr int kMaxShutdownPolls = 1000;
    // Scheduled events one poll runs at most; the rest, due or not, wait for the next poll.
    static constexpr size_t kMaxScheduledPerPoll = 5000;

private:
    friend class ScheduledEvent;

    static constexpr int kMaxPasses = 51;
    static constexpr int64_t kOverflowReportMillis = 100;

    ScheduledEventPtr addScheduled(const Callback& callback, int32_t delay, int32_t maxCycles);
    void pollScheduled();
    void pollEvents();
    void reportOverflow();
    void takeInbox();
    bool hasQueuedEvents();

    void pushScheduled(const ScheduledEventPtr& event);
    ScheduledEventPtr popScheduled();
    // Called by an event of the heap when it is cancelled.
    void scheduledCanceled();
    void dropCanceledScheduled();

    std::deque<EventPtr> m_events;
    int32_t m_passSize = 0;
    std::atomic<bool> m_disabled{false};
    // A binary heap; the earliest due time is at the front.
    std::vector<ScheduledEventPtr> m_scheduled;
    // Cancelled events still in m_scheduled; they are dropped once they are more than half.
    size_t m_canceledScheduled = 0;
    std::optional<Timer> m_overflowTimer;

    std::thread::id m_owner;
    std::mutex m_inboxMutex;
    std::vector<Callback> m_inbox;
};

extern EventDispatcher g_dispatcher;
