#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Runs work off the main thread: each task runs on a worker, in the order scheduled, and its
// result comes back through a shared future.
class AsyncDispatcher
{
public:
    using Task = std::function<void()>;

    ~AsyncDispatcher();

    void init();
    void spawnWorker();
    // Joins the workers; a task that is running finishes first.
    void stop();
    // stop, then drops the queued tasks: their futures report a broken promise.
    void terminate();
    // Whether workers are meant to run (set by spawnWorker, cleared by stop).
    bool isRunning();

    template<typename F>
    std::shared_future<std::invoke_result_t<F>> schedule(const F& task)
    {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<std::promise<R>>();
        std::shared_future<R> future(promise->get_future());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back([promise, task] { fulfil(*promise, task); });
            m_condition.notify_all();
        }
        return future;
    }

    // Whether the task of a future has finished or was dropped; never waits.
    template<typename R>
    static bool isReady(const std::shared_future<R>& future)
    {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

private:
    template<typename R, typename F>
    static void fulfil(std::promise<R>& promise, const F& task)
    {
        if constexpr(std::is_void_v<R>) {
            task();
            promise.set_value();
        } else {
            promise.set_value(task());
        }
    }

    void workerLoop();

    std::list<Task> m_tasks;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_running = false;
};

extern AsyncDispatcher g_asyncDispatcher;
