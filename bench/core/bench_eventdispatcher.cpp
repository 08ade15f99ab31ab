/*
 * Measures the event dispatcher on a manual clock, so that no benchmark waits for real time to
 * pass: one times a poll over filled queues, the other the two calls that fill them.
 */
#include <framework/core/eventdispatcher.h>
#include <tests/support/manualclock.h>

#include <benchmark/benchmark.h>

#include <algorithm>

// One poll that runs 10,000 queued events and as many due scheduled events as one poll runs.
static void BM_EventDispatcherPoll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int scheduled = std::min(count, static_cast<int>(EventDispatcher::kMaxScheduledPerPoll));
    ManualClock clock(1000);
    EventDispatcher dispatcher;
    int runs = 0;
    for(auto _ : state) {
        state.PauseTiming();
        for(int i = 0; i < count; ++i)
            dispatcher.addEvent([&runs] { ++runs; });
        // Delays run from 0 to 99 ms, so the advance by 100 makes them all due. Events beyond the
        // limit of one poll would pile up over the iterations.
        for(int i = 0; i < scheduled; ++i)
            dispatcher.scheduleEvent([&runs] { ++runs; }, i % 100);
        clock.advance(100);
        state.ResumeTiming();
        dispatcher.poll();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * (count + scheduled));
}
BENCHMARK(BM_EventDispatcherPoll)->Arg(10000)->Unit(benchmark::kMillisecond);

// Queueing cost alone: addEvent and scheduleEvent.
static void BM_EventDispatcherQueue(benchmark::State& state)
{
    ManualClock clock(1000);
    EventDispatcher dispatcher;
    int i = 0;
    for(auto _ : state) {
        dispatcher.addEvent([] {});
        dispatcher.scheduleEvent([] {}, ++i % 1000);
        // Every 10,000 rounds the backlog is emptied outside the timing, which keeps it bounded.
        // 1000 ms covers the longest delay, 999, and the loop is there because one poll runs a
        // limited number of scheduled events.
        if(i % 10000 == 0) {
            state.PauseTiming();
            clock.advance(1000);
            while(dispatcher.scheduledCount() > 0)
                dispatcher.poll();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EventDispatcherQueue);
