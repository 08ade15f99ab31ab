#pragma once

#include <framework/stdext/time.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Fw {
// A fixed underlying type: scripts may hand over any integer as a level.
enum LogLevel : int { LogDebug = 0, LogInfo, LogWarning, LogError, LogFatal };
}

struct LogEntry
{
    Fw::LogLevel level;
    std::string message;  // prefix and text
    stdext::ticks_t when; // seconds since the Unix epoch
};

// Where every message of the client goes: standard output, an optional log file and a history
// of the last messages. Any thread may log; a watcher set with setOnLog is called on the main
// thread through the event dispatcher.
class Logger
{
public:
    using OnLogCallback = std::function<void(Fw::LogLevel, const std::string&, stdext::ticks_t)>;
    // Hooks for the layers above, set at start-up. Both default to doing nothing.
    using FatalErrorHook = std::function<void(const std::string&)>;
    using ScriptTracebackHook = std::function<std::string()>;

    static constexpr size_t kMaxHistory = 1000;
    // A burst of one message is written this many times, then counted until it ends.
    static constexpr int kBurstWritten = 50;
    // A repeat later than this after the last one starts a new burst.
    static constexpr stdext::ticks_t kBurstGapMillis = 1000;
    // A line longer than this is cut to it in every output, with a note of its full length, so
    // that what the history and the outputs hold follows the line count.
    static constexpr size_t kMaxLineSize = 4096;
    // Past this size the log file is moved to "<name>.1" and started afresh.
    static constexpr uint64 kDefaultLogFileLimit = 8 * 1024 * 1024;

    void log(Fw::LogLevel level, const std::string& message);
    // Logs with the name of the calling function, taken from its full signature.
    void logWithCaller(Fw::LogLevel level, const std::string& message, std::string_view signature);

    void debug(const std::string& what) { log(Fw::LogDebug, what); }
    void info(const std::string& what) { log(Fw::LogInfo, what); }
    void warning(const std::string& what) { log(Fw::LogWarning, what); }
    void error(const std::string& what) { log(Fw::LogError, what); }
    void fatal(const std::string& what) { log(Fw::LogFatal, what); }

    // Ends the burst under way: what it left unwritten is summed up now, and the next line,
    // whatever it is, is written as a new one.
    void endBurst();

    void setLogFile(const std::string& file);
    void setLogFileLimit(uint64 bytes);
    // An empty callback removes the watcher.
    void setOnLog(const OnLogCallback& onLog);
    // Replays the history to the watcher, directly and oldest first.
    void fireOldMessages();

    // Shows a fatal message before the process ends (the window's error box).
    void setFatalErrorHook(const FatalErrorHook& hook);
    // The script traceback to append to logWithCaller, or an empty text when no script call
    // into the engine is running.
    void setScriptTracebackHook(const ScriptTracebackHook& hook);

    // The function name that logWithCaller keeps from a signature.
    static std::string callerName(std::string_view signature);
    // A composed line as every output receives it: cut when it is longer than kMaxLineSize.
    static std::string fitLine(const std::string& line);

private:
    // The run of one line logged again and again.
    struct Burst
    {
        std::string line;
        Fw::LogLevel level = Fw::LogInfo;
        int count = 0;
        int64 unwritten = 0;
        stdext::ticks_t lastMillis = 0;
    };

    // Both kinds of log call: the level's prefix, the message and, with a caller, the script
    // traceback and the caller's name, composed into one line.
    void logLine(Fw::LogLevel level, const std::string& message, std::string_view caller);
    static std::string_view callerNameView(std::string_view signature);
    static std::string cutLine(const std::string& line);
    // Whether the line is written: false for the repeats of a burst past its first few.
    bool countInBurst(Fw::LogLevel level, const std::string& line);
    void writeLine(Fw::LogLevel level, const std::string& line);
    void writeToFile(const std::string& line);
    void rotateLogFile();
    void deliverOnLog(Fw::LogLevel level, const std::string& line, stdext::ticks_t when);
    [[noreturn]] void endProcess();

    std::deque<LogEntry> m_history;
    OnLogCallback m_onLog;
    std::ofstream m_logFile;
    std::filesystem::path m_logFilePath;
    uint64 m_logFileSize = 0;
    uint64 m_logFileLimit = kDefaultLogFileLimit;
    Burst m_burst;
    std::recursive_mutex m_mutex;
    FatalErrorHook m_fatalErrorHook;
    ScriptTracebackHook m_scriptTracebackHook;
};

extern Logger g_logger;

// Log with the calling function's name.
#define logTraceDebug(message) g_logger.logWithCaller(Fw::LogDebug, message, __PRETTY_FUNCTION__)
#define logTraceInfo(message) g_logger.logWithCaller(Fw::LogInfo, message, __PRETTY_FUNCTION__)
#define logTraceWarning(message) g_logger.logWithCaller(Fw::LogWarning, message, __PRETTY_FUNCTION__)
#define logTraceError(message) g_logger.logWithCaller(Fw::LogError, message, __PRETTY_FUNCTION__)
