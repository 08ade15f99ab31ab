/*
 * Runs a poll callback on a background thread and gathers its lines for a test to wait on, take or
 * read whole. One mutex guards the lines and two positions in them, for waiting and for taking.
 * Lines are never removed, so log() returns them all.
 */
#include <tests/app/process/serverpump.h>

using namespace std::chrono_literals;

ServerPump::ServerPump(Poll poll, SessionOver sessionOver)
    : m_poll(std::move(poll)), m_over(std::move(sessionOver)), m_thread([this] { run(); })
{}

ServerPump::~ServerPump()
{
    m_stop = true;
    m_thread.join();
}

bool ServerPump::waitForLine(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for(;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for(; m_scanned < m_lines.size(); ++m_scanned)
                if(m_lines[m_scanned].find(text) != std::string::npos) {
                    // The next wait starts after this line, so one line cannot satisfy two waits.
                    ++m_scanned;
                    return true;
                }
        }
        if(std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::vector<std::string> ServerPump::takeLines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines(m_lines.begin() + long(m_taken), m_lines.end());
    // Taken lines also count as scanned, so a later wait passes over them.
    m_taken = m_scanned = m_lines.size();
    return lines;
}

std::string ServerPump::log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for(const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

void ServerPump::run()
{
    while(!m_stop) {
        // Polled without the lock, so a slow poll does not hold up readers.
        std::vector<std::string> lines = m_poll();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.insert(m_lines.end(), lines.begin(), lines.end());
        }
        m_sessionOver = m_over();
        std::this_thread::sleep_for(10ms);
    }
}
