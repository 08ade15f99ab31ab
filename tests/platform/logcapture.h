#pragma once

#include <string>
#include <vector>

#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>

// Collects the logger's lines for its lifetime. The logger hands lines over through the event
// dispatcher, so reading them polls it once; so does the end, which takes the lines still on
// their way rather than leave them to whoever watches the log next.
class LogCapture
{
public:
    LogCapture()
    {
        // A burst counted before the capture is summed up to whoever watched then.
        g_logger.endBurst();
        g_logger.setOnLog([this](Fw::LogLevel, const std::string& line, stdext::ticks_t) { m_lines.push_back(line); });
    }
    ~LogCapture()
    {
        g_dispatcher.poll();
        g_logger.setOnLog(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines()
    {
        g_dispatcher.poll();
        return m_lines;
    }

private:
    std::vector<std::string> m_lines;
};
