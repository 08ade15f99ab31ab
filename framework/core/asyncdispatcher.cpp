/*
 * Runs queued tasks on worker threads, which share one mutex-guarded list and sleep on a condition
 * variable while it is empty. stop leaves queued tasks in place for a later spawnWorker.
 */
#include <framework/core/asyncdispatcher.h>


AsyncDispatcher::~AsyncDispatcher()
{
    // A joinable thread must never be destroyed.
    terminate();
}

void AsyncDispatcher::init()
{
    spawnWorker();
}

void AsyncDispatcher::spawnWorker()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = true;
    m_threads.emplace_back(&AsyncDispatcher::workerLoop, this);
}

void AsyncDispatcher::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_condition.notify_all();
    }
    // Joined without the mutex, since each worker must take it again to see the cleared flag.
    for(std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void AsyncDispatcher::terminate()
{
    stop();
    std::list<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_tasks);
    }
    // Destroyed outside the lock: a task's captures may do work when they go.
}

bool AsyncDispatcher::isRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void AsyncDispatcher::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while(m_running) {
        if(m_tasks.empty()) {
            m_condition.wait(lock);
            continue;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Released while the task runs, so that a task may itself call schedule.
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}
