#include <framework/core/logger.h>

#include <framework/core/eventdispatcher.h>
#include <framework/core/oscalls.h>
#include <framework/stdext/format.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <unistd.h>


namespace {

// Set by a fatal message; every later log call returns at once.
std::atomic<bool> s_ignoreLogs{false};

const char* levelPrefix(Fw::LogLevel level)
{
    static const char* const s_prefixes[] = {"", "", "WARNING: ", "ERROR: ", "FATAL ERROR: "};
    return s_prefixes[level];
}

// Scripts may pass any number as a level; what is not a known level is logged as info.
Fw::LogLevel knownLevel(Fw::LogLevel level)
{
    return (level >= Fw::LogDebug && level <= Fw::LogFatal) ? level : Fw::LogInfo;
}

} // namespace

void Logger::log(Fw::LogLevel level, const std::string& message)
{
    logLine(level, message, {});
}

void Logger::logWithCaller(Fw::LogLevel level, const std::string& message, std::string_view signature)
{
    logLine(level, message, callerNameView(signature));
}

// A line repeated in a burst is composed with one allocation and then only counted.
void Logger::logLine(Fw::LogLevel level, const std::string& message, std::string_view caller)
{
    level = knownLevel(level);
    if(level == Fw::LogDebug || s_ignoreLogs)
        return;

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if(s_ignoreLogs)
        return;

    static constexpr std::string_view callerIntro = "\nat:\n\t[C++]: ";
    const std::string traceback = !caller.empty() && m_scriptTracebackHook ? m_scriptTracebackHook() : std::string();
    const std::string_view prefix = levelPrefix(level);
    std::string line;
    line.reserve(prefix.size() + message.size() + traceback.size() + callerIntro.size() + caller.size());
    line.append(prefix).append(message);
    if(!caller.empty())
        line.append(traceback).append(callerIntro).append(caller);
    if(line.size() > kMaxLineSize)
        line = cutLine(line);
    if(countInBurst(level, line))
        writeLine(level, line);

    if(level == Fw::LogFatal) {
        if(m_fatalErrorHook)
            m_fatalErrorHook(line.substr(prefix.size()));
        s_ignoreLogs = true;
        endProcess();
    }
}

std::string Logger::fitLine(const std::string& line)
{
    return line.size() > kMaxLineSize ? cutLine(line) : line;
}

// A fresh string: one cut in place would keep the whole line's capacity in the history.
std::string Logger::cutLine(const std::string& line)
{
    size_t kept = kMaxLineSize;
    // The cut does not split a UTF-8 character: it backs off over continuation bytes.
    for(int i = 0; i < 3 && kept > 0 && (static_cast<unsigned char>(line[kept]) & 0xC0) == 0x80; ++i)
        --kept;
    const std::string note = "... (cut, " + std::to_string(line.size()) + " bytes in all)";
    std::string cut;
    cut.reserve(kept + note.size());
    cut.append(line, 0, kept).append(note);
    return cut;
}

bool Logger::countInBurst(Fw::LogLevel level, const std::string& line)
{
    const stdext::ticks_t now = stdext::millis();
    if(line == m_burst.line && now - m_burst.lastMillis <= kBurstGapMillis) {
        m_burst.lastMillis = now;
        if(++m_burst.count <= kBurstWritten)
            return true;
        ++m_burst.unwritten;
        return false;
    }
    // Another line ends the burst: what it left unwritten is summed up before the new line.
    endBurst();
    m_burst = Burst{line, level, 1, 0, now};
    return true;
}

void Logger::endBurst()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if(m_burst.unwritten > 0)
        writeLine(m_burst.level, std::string(levelPrefix(m_burst.level)) + "... " + std::to_string(m_burst.unwritten) +
                                     " more like this");
    m_burst = Burst{};
}

void Logger::writeLine(Fw::LogLevel level, const std::string& line)
{
    std::cout << line << std::endl;
    writeToFile(line);

    const stdext::ticks_t now = stdext::time();
    m_history.push_back({level, line, now});
    if(m_history.size() > kMaxHistory)
        m_history.pop_front();

    if(m_onLog)
        g_dispatcher.postEvent([this, level, line, now] { deliverOnLog(level, line, now); });
}

void Logger::writeToFile(const std::string& line)
{
    if(!m_logFile.is_open() || !m_logFile.good())
        return;
    // The file is binary so that the size counted is the size on disk, line endings included.
    static const std::string_view ending = oscalls::lineEnding();
    const uint64 size = line.size() + ending.size();
    if(m_logFileSize > 0 && m_logFileSize + size > m_logFileLimit)
        rotateLogFile();
    m_logFile << line << ending << std::flush;
    m_logFileSize += size;
}

// One earlier file is kept: the disk holds at most about twice the limit.
void Logger::rotateLogFile()
{
    m_logFile.close();
    std::error_code ignored;
    std::filesystem::path earlier = m_logFilePath;
    earlier += ".1";
    std::filesystem::rename(m_logFilePath, earlier, ignored);
    m_logFile.clear();
    m_logFile.open(m_logFilePath, std::ios::out | std::ios::trunc | std::ios::binary);
    m_logFileSize = 0;
}

void Logger::endProcess()
{
    // Static destructors must not run while other threads (the async worker) may still be
    // working, so flush by hand and leave without them.
    std::cout.flush();
    if(m_logFile.is_open())
        m_logFile.flush();
    std::fflush(nullptr);
    _exit(-1);
}

void Logger::deliverOnLog(Fw::LogLevel level, const std::string& line, stdext::ticks_t when)
{
    // The watcher of this moment, which may have been replaced or removed since the message.
    OnLogCallback onLog;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        onLog = m_onLog;
    }
    if(onLog)
        onLog(level, line, when);
}

std::string_view Logger::callerNameView(std::string_view signature)
{
    std::string_view name = signature.substr(0, signature.find('('));
    const size_t space = name.rfind(' ');
    if(space != std::string_view::npos)
        name = name.substr(space + 1);
    return name;
}

std::string Logger::callerName(std::string_view signature)
{
    return std::string(callerNameView(signature));
}

void Logger::setLogFile(const std::string& file)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Opening fails (and marks the stream failed) when a log file is already open.
    const std::filesystem::path path = oscalls::logFilePath(file);
    if(path.empty())
        m_logFile.setstate(std::ios::failbit);
    else
        m_logFile.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if(!m_logFile.is_open() || !m_logFile.good()) {
        error(stdext::format("Unable to save log to '%s'", file));
        return;
    }
    m_logFile.flush();
    m_logFilePath = path;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    m_logFileSize = failed ? 0 : size;
}

void Logger::setLogFileLimit(uint64 bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_logFileLimit = bytes;
}

void Logger::setOnLog(const OnLogCallback& onLog)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_onLog = onLog;
}

void Logger::fireOldMessages()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if(!m_onLog)
        return;
    // Messages logged during the replay join the history but are not replayed now.
    const std::deque<LogEntry> entries = m_history;
    for(const LogEntry& entry : entries) {
        // A copy of the current watcher: it may replace or remove itself while it runs.
        const OnLogCallback onLog = m_onLog;
        if(!onLog)
            break;
        onLog(entry.level, entry.message, entry.when);
    }
}

void Logger::setFatalErrorHook(const FatalErrorHook& hook)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_fatalErrorHook = hook;
}

void Logger::setScriptTracebackHook(const ScriptTracebackHook& hook)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_scriptTracebackHook = hook;
}
