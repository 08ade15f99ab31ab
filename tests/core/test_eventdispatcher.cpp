/*
 * Drives EventDispatcher with a clock that moves when a test says so, which lets due times be
 * checked to the millisecond; one test adds a second thread that posts. Events without a delay
 * wait in a queue and run during poll, while delayed and cyclic ones wait in a heap ordered by due
 * time until a poll finds them due. The fixture's callbacks write names into ran, which shows the
 * order. A use count of 1 means that the dispatcher has let go of an event and the test alone
 * still holds it.
 */
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kOverflowLine =
    "ERROR: ATTENTION the event list is not getting empty, this could be caused by some bad code";

// Counts the occurrences of a text in the captured standard output.
int countOf(const std::string& haystack, const std::string& needle)
{
    int count = 0;
    for(size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

// An event that adds a copy of itself every time it runs.
struct SelfReAdder
{
    // The queued callback holds a pointer to this object, so the object must outlive the last poll
    // of the dispatcher.
    EventDispatcher& dispatcher;
    int runs = 0;
    void add()
    {
        dispatcher.addEvent([this] {
            ++runs;
            add();
        });
    }
};

class EventDispatcherTest : public testing::Test
{
protected:
    // The clock is not handed to the dispatcher. A test that makes another ManualClock works on
    // that one's time instead.
    ManualClock clock{10000};
    EventDispatcher dispatcher;
    std::vector<std::string> ran;

    Event::Callback record(const std::string& name)
    {
        // The name is captured by copy, because the callback runs long after the caller's
        // temporary string is gone.
        return [this, name] { ran.push_back(name); };
    }
};

} // namespace

TEST_F(EventDispatcherTest, RunsEventsInOrderWithPushFrontRightAfterItsAdder)
{
    dispatcher.addEvent([this] {
        ran.push_back("one");
        dispatcher.addEvent(record("four"), true);
    });
    dispatcher.addEvent(record("two"));
    dispatcher.addEvent(record("three"));
    EXPECT_TRUE(ran.empty());

    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "four", "two", "three"}));
}

TEST_F(EventDispatcherTest, EventAddedAtTheBackDuringAPassRunsInTheSamePoll)
{
    dispatcher.addEvent([this] {
        ran.push_back("first");
        dispatcher.addEvent(record("added"));
    });
    dispatcher.addEvent(record("second"));
    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "added"}));
}

// One copy is waiting at a time, so a poll without a limit would not return. It stops after 51
// runs with the next copy still queued, and the second poll goes on from there to 102. Output is
// captured because a poll cut short like this may log an error.
TEST_F(EventDispatcherTest, SelfReAddingEventRuns51TimesPerPoll)
{
    testing::internal::CaptureStdout();
    SelfReAdder adder{dispatcher};
    adder.add();
    dispatcher.poll();
    EXPECT_EQ(adder.runs, 51);
    dispatcher.poll();
    EXPECT_EQ(adder.runs, 102);
    testing::internal::GetCapturedStdout();
}

TEST_F(EventDispatcherTest, ExecutedEventIsSpent)
{
    int runs = 0;
    EventPtr event = dispatcher.addEvent([&] { ++runs; });
    dispatcher.poll();
    EXPECT_TRUE(event->isExecuted());
    event->execute(); // a script running it again
    EXPECT_EQ(runs, 1);
}

TEST_F(EventDispatcherTest, ScheduledEventRunsOnceAtItsDueTime)
{
    int runs = 0;
    ScheduledEventPtr event = dispatcher.scheduleEvent([&] { ++runs; }, 100);
    EXPECT_EQ(event->maxCycles(), 1);
    EXPECT_EQ(event->delay(), 100);
    // The due time is the clock at scheduling plus the delay: 10000 + 100. At 10099 the event
    // still has 1 ms to go, and at exactly 10100 it is due.
    EXPECT_EQ(event->ticks(), 10100);
    EXPECT_EQ(event->useCount(), 2); // ours and the heap's

    clock.advance(99);
    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(event->remainingTicks(), 1);

    clock.advance(1);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(event->isExecuted());
    EXPECT_EQ(event->cyclesExecuted(), 1);
    EXPECT_EQ(event->useCount(), 1); // left the heap

    clock.advance(1000);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventDispatcherTest, CancelledEventLeavesTheHeapWithoutRunning)
{
    int runs = 0;
    ScheduledEventPtr event = dispatcher.scheduleEvent([&] { ++runs; }, 50);
    event->cancel();
    event->cancel();
    // One cancelled event out of one is more than half the heap, so it is dropped at once, without
    // waiting for a poll.
    EXPECT_EQ(dispatcher.scheduledCount(), 0u);
    EXPECT_EQ(event->useCount(), 1);
    clock.advance(50);
    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(event->isCanceled());
    EXPECT_FALSE(event->isExecuted());
}

TEST_F(EventDispatcherTest, CancelledEventsAreDroppedOnceTheyAreMoreThanHalfTheHeap)
{
    // Events due at 1..8 ms; cancelling some keeps the rest running in their order.
    std::vector<ScheduledEventPtr> events;
    for(int i = 1; i <= 8; ++i)
        events.push_back(dispatcher.scheduleEvent(record(std::to_string(i)), i));
    for(const int i : {1, 3, 5, 7})
        events[i - 1]->cancel();
    // Four cancelled out of eight is exactly half, so they stay. The fifth, the event named "2",
    // tips the balance and the five go together, which leaves "4", "6" and "8".
    EXPECT_EQ(dispatcher.scheduledCount(), 8u);
    events[1]->cancel();
    EXPECT_EQ(dispatcher.scheduledCount(), 3u);
    clock.advance(4);
    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"4"}));
    clock.advance(4);
    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"4", "6", "8"}));

    // Cancelling and scheduling anew over and over keeps the heap within twice the live events.
    for(int i = 0; i < 50; ++i)
        dispatcher.scheduleEvent([] {}, 1000 + i);
    ScheduledEventPtr pending;
    for(int i = 0; i < 10000; ++i) {
        if(pending)
            pending->cancel();
        pending = dispatcher.scheduleEvent([] {}, 100);
    }
    // Live are the 50 events from the first loop and the last pending one, so the limit is 102. If
    // cancelled events stayed until they were due, the heap would hold 10,050.
    EXPECT_LE(dispatcher.scheduledCount(), 2u * 51);
}

TEST_F(EventDispatcherTest, CancellingFromACallbackOrAfterTheDispatcherIsGone)
{
    // A callback cancels events still in the heap, its own among them.
    std::vector<ScheduledEventPtr> events;
    for(int i = 0; i < 6; ++i)
        events.push_back(dispatcher.scheduleEvent(record(std::to_string(i)), 10 + i));
    ScheduledEventPtr self;
    self = dispatcher.scheduleEvent(
        [&] {
            ran.push_back("canceller");
            // By the half-the-heap rule, the fourth of these cancels is enough to drop entries, so
            // the heap can change while poll is still working through it. The event named "5" must
            // survive this and run.
            for(int i = 0; i < 5; ++i)
                events[i]->cancel();
            self->cancel();
        },
        5);
    clock.advance(20);
    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"canceller", "5"}));
    EXPECT_EQ(dispatcher.scheduledCount(), 0u);

    ScheduledEventPtr held;
    {
        EventDispatcher local;
        held = local.scheduleEvent([] {}, 10);
    }
    // The event outlives its dispatcher, so cancelling must not reach back into the heap it was
    // in.
    held->cancel();
    EXPECT_TRUE(held->isCanceled());
}

TEST_F(EventDispatcherTest, OnePollRunsABoundedShareOfTheDueEventsAndTheRestInOrderLater)
{
    // A million events due at once, scheduled out of order on 1,000 distinct due times.
    constexpr int kEvents = 1000000;
    std::vector<int> dueOrder;
    dueOrder.reserve(kEvents);
    for(int i = 0; i < kEvents; ++i) {
        // The product passes the range of a 32-bit int, hence the 64-bit cast. As 7919 and 1000
        // share no factor, each run of 1,000 values of i gives the delays 0 to 999 once, in mixed
        // order: 0, 919, 838 and so on.
        const int delay = static_cast<int>(static_cast<int64_t>(i) * 7919 % 1000);
        dispatcher.scheduleEvent([&dueOrder, delay] { dueOrder.push_back(delay); }, delay);
    }
    clock.advance(1000);
    dispatcher.poll();
    EXPECT_GT(dueOrder.size(), 0u);
    EXPECT_LE(dueOrder.size(), EventDispatcher::kMaxScheduledPerPoll);
    int polls = 1;
    while(dueOrder.size() < kEvents && polls < kEvents) {
        const size_t before = dueOrder.size();
        dispatcher.poll();
        ++polls;
        // Each further poll has to make progress; without this check a stuck dispatcher would keep
        // the loop going for up to a million polls.
        ASSERT_GT(dueOrder.size(), before);
    }
    EXPECT_EQ(dueOrder.size(), static_cast<size_t>(kEvents));
    EXPECT_TRUE(std::is_sorted(dueOrder.begin(), dueOrder.end()));
    // More than one poll was needed, so the limit really took effect and the sorted order holds
    // across polls.
    EXPECT_GT(polls, 1);
    EXPECT_EQ(dispatcher.scheduledCount(), 0u);
}

TEST_F(EventDispatcherTest, CycleEventKeepsItsCadenceAndALateOneRunsOnceFromNow)
{
    // Other scheduled events never change how often a late cycle event runs.
    for(const int otherScheduled : {0, 5}) {
        EventDispatcher local;
        ManualClock at(5000);
        std::vector<stdext::ticks_t> dueTimes;
        ScheduledEventPtr cycle;
        // The callback reads the event through this variable, so it must be assigned before the
        // first poll.
        cycle = local.cycleEvent([&] { dueTimes.push_back(cycle->ticks()); }, 1000);
        for(int i = 0; i < otherScheduled; ++i)
            local.scheduleEvent([] {}, 1000000);
        EXPECT_EQ(cycle->maxCycles(), 0);

        // On time, due times count from the scheduling instant.
        at.advance(1000);
        local.poll();
        // The next due time is the last one plus the period: 6000 + 1000.
        EXPECT_EQ(cycle->ticks(), 7000);
        // Three periods missed: one run, and the next a period from now.
        at.advance(3500);
        pumpDispatcher(5, local);
        // At 9500 the runs for 7000, 8000 and 9000 are overdue, but one run makes up for them and
        // the next is due at 9500 + 1000. The callback still sees 7000, because the due time moves
        // on after it has returned.
        EXPECT_EQ(dueTimes, (std::vector<stdext::ticks_t>{6000, 7000})) << otherScheduled;
        EXPECT_EQ(cycle->cyclesExecuted(), 2);
        EXPECT_EQ(cycle->ticks(), 10500);
        at.advance(1000);
        local.poll();
        EXPECT_EQ(cycle->ticks(), 11500);

        cycle->cancel();
        at.advance(10000);
        local.poll();
        EXPECT_EQ(dueTimes.size(), 3u);
        EXPECT_EQ(cycle->useCount(), 1);
        cycle.reset();
    }
}

TEST_F(EventDispatcherTest, CallbackThatCancelsItsOwnCycleEvent)
{
    int runs = 0;
    ScheduledEventPtr event;
    event = dispatcher.cycleEvent(
        [&] {
            // Cancelled in the middle of its second run, the event must not go back into the heap
            // for a third.
            if(++runs == 2)
                event->cancel();
        },
        10);
    advanceAndPump(clock, 100, 10, dispatcher);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(event->isCanceled());
    EXPECT_EQ(event->useCount(), 1);
}

TEST_F(EventDispatcherTest, EqualDueTimesRunInTheSamePoll)
{
    dispatcher.scheduleEvent(record("a"), 20);
    dispatcher.scheduleEvent(record("b"), 20);
    clock.advance(20);
    dispatcher.poll();
    // The order of equal due times is left open, so the test asks just that both ran. The size is
    // checked first because the lines below index into the list.
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_NE(ran[0], ran[1]);
}

TEST_F(EventDispatcherTest, DueTimesCompareAsWrapped32BitCounts)
{
    ManualClock nearWrap(static_cast<stdext::ticks_t>(INT_MAX) - 100);
    // Due after the wrap: its 32-bit due time is negative, yet it is not due.
    ScheduledEventPtr late = dispatcher.scheduleEvent(record("late"), 200);
    // INT_MAX - 100 + 200 is 2147483747, which wraps to -2147483549. Subtracting the current time
    // wraps back again, so the remaining time is still 200.
    EXPECT_LT(late->ticks(), 0);
    EXPECT_EQ(late->remainingTicks(), 200);

    // The heap orders by the wrapped values, so the wrapped event stays on top and holds back
    // one that is due earlier.
    dispatcher.scheduleEvent(record("early"), 50);
    nearWrap.advance(60);
    // "early" has been due for 10 ms, but poll looks at the top of the heap first, where "late"
    // still has 140 ms to go, and stops there.
    dispatcher.poll();
    EXPECT_TRUE(ran.empty());

    nearWrap.advance(140);
    dispatcher.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"late", "early"}));
}

TEST_F(EventDispatcherTest, NegativeDelayIsDueAtOnce)
{
    dispatcher.scheduleEvent(record("now"), -5);
    dispatcher.poll();
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
}

TEST_F(EventDispatcherTest, ThrowingCallbackLeavesPollAndKeepsTheRestQueued)
{
    dispatcher.addEvent([] { throw std::runtime_error("boom"); });
    dispatcher.addEvent(record("after"));
    // The exception passes through poll to the caller. The event that threw is already out of the
    // queue, so the next poll does not throw again and goes on with the rest.
    EXPECT_THROW(dispatcher.poll(), std::runtime_error);
    EXPECT_TRUE(ran.empty());
    dispatcher.poll();
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
}

TEST_F(EventDispatcherTest, ShutdownRunsQueuedEventsCancelsScheduledOnesAndDisables)
{
    EventPtr queued = dispatcher.addEvent([this] {
        ran.push_back("queued");
        dispatcher.addEvent(record("added during shutdown"));
    });
    ScheduledEventPtr scheduled = dispatcher.scheduleEvent(record("scheduled"), 1000);
    dispatcher.shutdown();
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "added during shutdown"}));
    EXPECT_TRUE(scheduled->isCanceled());
    EXPECT_EQ(scheduled->useCount(), 1);

    // After shutdown these calls still return an event, so callers need no null check, but nothing
    // keeps or runs it. A delay of 0 would make the scheduled ones due in the poll below if they
    // had been stored.
    EventPtr late = dispatcher.addEvent(record("late"));
    ScheduledEventPtr lateScheduled = dispatcher.scheduleEvent(record("late scheduled"), 0);
    ScheduledEventPtr lateCycle = dispatcher.cycleEvent(record("late cycle"), 0);
    dispatcher.postEvent(record("late post"));
    EXPECT_EQ(late->useCount(), 1);
    EXPECT_EQ(lateScheduled->useCount(), 1);
    dispatcher.poll();
    late->execute();
    lateScheduled->execute();
    EXPECT_FALSE(late->isExecuted());
    EXPECT_FALSE(lateScheduled->isExecuted());
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EventDispatcherTest, ShutdownDropsAnEventThatNeverStopsReAddingItself)
{
    testing::internal::CaptureStdout();
    SelfReAdder adder{dispatcher};
    adder.add();
    dispatcher.shutdown();
    const std::string out = testing::internal::GetCapturedStdout();
    // Shutdown polls a limited number of times, with the usual 51 runs in each poll. The one copy
    // still waiting after that is dropped and logged, so shutdown returns.
    EXPECT_EQ(adder.runs, 51 * EventDispatcher::kMaxShutdownPolls);
    EXPECT_EQ(countOf(out, "dispatcher shutdown dropped 1 events"), 1) << out;
}

TEST_F(EventDispatcherTest, OverflowIsReportedAtMostEvery100Millis)
{
    SelfReAdder adder{dispatcher};
    adder.add();
    struct Step
    {
        stdext::ticks_t advance;
        bool reported;
    };
    // The clock reads 10000, 10100, 10101, 10151, 10201, 10202 and 10702. A report needs more than
    // 100 ms since the timer was started, and each report starts it again: 10201 is exactly 100 ms
    // after the one at 10101, so the next comes at 10202.
    const Step steps[] = {
        {0, false},   // the first overflow only starts the timer
        {100, false}, // not more than 100 ms yet
        {1, true},    {50, false}, {50, false}, {1, true}, {500, true},
    };
    for(const Step& step : steps) {
        clock.advance(step.advance);
        testing::internal::CaptureStdout();
        dispatcher.poll();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countOf(out, kOverflowLine), step.reported ? 1 : 0) << "at " << clock.millis();
    }
}

TEST(EventDispatcherThreaded, PostsFromAnotherThreadRunOnThePollingThreadInOrder)
{
    EventDispatcher dispatcher;
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kPosts = 2000;
    std::vector<int> seen;
    std::atomic<bool> done{false};
    bool allOnMainThread = true;

    std::thread poster([&] {
        for(int i = 0; i < kPosts; ++i) {
            // The index is captured by value, as the loop has moved on by the time the callback
            // runs.
            dispatcher.postEvent([&, i] {
                seen.push_back(i);
                allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
            });
        }
        done = true;
    });
    // The loop can end with events posted after its last poll, so one more poll follows the join.
    // The list and the flag need no lock: while the other thread runs, just the callbacks touch
    // them, and those run here.
    while(!done)
        dispatcher.poll();
    poster.join();
    dispatcher.poll();

    ASSERT_EQ(static_cast<int>(seen.size()), kPosts);
    for(int i = 0; i < kPosts; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_TRUE(allOnMainThread);
}
