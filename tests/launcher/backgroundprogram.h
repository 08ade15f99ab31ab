#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace launcher::test {

// A program that a test starts and lets run while it goes on: it inherits the test's
// environment, and its standard output and error go to files (or nowhere when none is named).
// One still running at the end is killed.
class BackgroundProgram
{
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDir = {}, const std::string& outFile = {},
                      const std::string& errFile = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return m_process != -1; }
    // Waits for the end; the exit code, or -1 when it was killed or never started.
    int wait();
    // The same, closing as a user would every window it shows meanwhile (a message box on
    // Windows, whose desktop is always there; without a display on Linux there are none).
    int waitClosingWindows();
    // The exit code once it ended within the time; nothing while it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds time);
    // Ends it at once and waits for that.
    void kill();

private:
    // A process id or a Windows process handle.
    std::intptr_t m_process = -1;
};

} // namespace launcher::test
