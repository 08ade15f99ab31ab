#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The real client started as a child process, its standard output and error read together.
class ClientProcess
{
public:
    struct Options
    {
        std::vector<std::string> args;
        std::string workingDir;
        std::map<std::string, std::string> env;
        // Makes every socket() call of the child fail with EACCES.
        bool denySockets = false;
    };

    static constexpr int kLineTimeoutMillis = 60000;

    explicit ClientProcess(const Options& options);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Reads until a line containing the text arrives; false at the end of the output or when
    // nothing matching has come for the time given.
    bool waitForLine(const std::string& text, int timeoutMillis = kLineTimeoutMillis);
    void sendSignal(int signal);
    // Reads the rest of the output and waits for the exit; the exit code, or 128 + signal.
    int finish();
    const std::string& output() const { return m_output; }

private:
    // Waits at most timeoutMillis for output (-1: no limit); false at its end or on time-out.
    bool readMore(int timeoutMillis = -1);

    int m_pid = -1;
    int m_out = -1;
    std::string m_output;
    size_t m_scanned = 0;
};

std::string clientBinary();

class XInjector;
// Waits up to a minute for a top-level window with the title; 0 if none appears.
std::uintptr_t waitForWindow(XInjector& injector, const std::string& title);
