/*
 * Checks that AsyncDispatcher runs scheduled tasks in order on its own thread and hands their
 * results back through shared futures. Tasks may be queued before init starts the worker;
 * terminate lets the running task finish and discards the waiting ones. The tests use promises and
 * futures to fix the order of events instead of relying on delays.
 */
#include <framework/core/asyncdispatcher.h>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(AsyncDispatcher, RunsTasksInOrderOnAWorkerAndDeliversResults)
{
    AsyncDispatcher dispatcher;
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id worker;
    auto task = [&](int value) {
        // The value is captured by copy because the parameter is gone when the worker runs the
        // task.
        return [&, value] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(value);
            worker = std::this_thread::get_id();
            return std::to_string(value);
        };
    };

    // Scheduled before the worker exists: queued until init.
    std::shared_future<std::string> first = dispatcher.schedule(task(1));
    std::shared_future<std::string> second = dispatcher.schedule(task(2));
    EXPECT_FALSE(AsyncDispatcher::isReady(first));

    dispatcher.init();
    std::shared_future<void> third = dispatcher.schedule([&] {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(3);
    });
    EXPECT_EQ(first.get(), "1");
    EXPECT_EQ(second.get(), "2");
    // Terminate drops queued tasks, so the third must be finished first. After it the worker has
    // stopped and order can be read without the lock.
    third.get();
    dispatcher.terminate();

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(AsyncDispatcher, TerminateWaitsForTheRunningTaskAndDropsTheQueuedOnes)
{
    AsyncDispatcher dispatcher;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool secondRan = false;

    dispatcher.init();
    std::shared_future<int> running = dispatcher.schedule([&] {
        started.set_value();
        released.wait();
        return 7;
    });
    std::shared_future<int> queued = dispatcher.schedule([&] {
        secondRan = true;
        return 8;
    });
    // Without this wait terminate could arrive before the worker took the first task, and that
    // task would be dropped too.
    started.get_future().wait();

    std::thread terminator([&] { dispatcher.terminate(); });
    // Let the task finish only once the worker has been told to stop.
    while(dispatcher.isRunning())
        std::this_thread::yield();
    EXPECT_FALSE(AsyncDispatcher::isReady(running));
    release.set_value();
    terminator.join();

    EXPECT_EQ(running.get(), 7);
    EXPECT_FALSE(secondRan);
    ASSERT_TRUE(AsyncDispatcher::isReady(queued));
    try {
        queued.get();
        ADD_FAILURE() << "a dropped task's future gave a value";
    } catch(const std::future_error& e) {
        EXPECT_EQ(e.code(), std::future_errc::broken_promise);
    }
}

TEST(AsyncDispatcher, DestructionJoinsARunningWorker)
{
    std::shared_future<int> result;
    {
        // No terminate here: the destructor must join, since destroying a joinable std::thread
        // ends the program. The future outlives the dispatcher and keeps its value.
        AsyncDispatcher dispatcher;
        dispatcher.init();
        result = dispatcher.schedule([] { return 42; });
        result.wait();
    }
    EXPECT_EQ(result.get(), 42);
}
