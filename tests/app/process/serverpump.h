#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Polls the sample's game server on a thread of its own, as its own program's loop does, and
// keeps every line it reports.
class ServerPump
{
public:
    // The server's lines since the last call, and whether its session is over.
    using Poll = std::function<std::vector<std::string>()>;
    using SessionOver = std::function<bool()>;

    ServerPump(Poll poll, SessionOver sessionOver);
    ~ServerPump();
    ServerPump(const ServerPump&) = delete;
    ServerPump& operator=(const ServerPump&) = delete;

    // Waits until a line reported from now on contains the text; false after the timeout.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The lines reported since the last call.
    std::vector<std::string> takeLines();
    bool sessionOver() const { return m_sessionOver; }
    std::string log() const;

private:
    void run();

    Poll m_poll;
    SessionOver m_over;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    size_t m_scanned = 0;
    size_t m_taken = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sessionOver{false};
    std::thread m_thread;
};
