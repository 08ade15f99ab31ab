#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tests/support/tempdir.h>
#include <tests/support/userinjector.h>

// The real client started as a child process, its standard output and error read together.
// Its HOME is a folder of its own, removed with the object, so that what the client keeps in
// the user's data folder (the sample's log among it) stays out of the real one; an env entry
// for HOME chooses another.
class ClientProcess
{
public:
    struct Options
    {
        std::vector<std::string> args;
        std::string workingDir;
        std::map<std::string, std::string> env;
        // Makes every socket() call of the child fail with EACCES (POSIX only).
        bool denySockets = false;
    };

    explicit ClientProcess(const Options& options);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Reads until a line containing the text arrives; false at the end of the output or when
    // nothing matched within the timeout.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // On Windows SIGTERM alone, as a close of the client's windows.
    void sendSignal(int signal);
    // Waits for the exit, reading the output meanwhile; the exit code, or 128 + signal. A client
    // that has not ended within the bound is killed, with a line saying so in the output, so
    // that a test never waits without an end.
    int finish(std::chrono::seconds bound = std::chrono::seconds(200));
    const std::string& output() const { return m_output; }
    const test::TempDir& home() const { return m_home; }
    // What the client wrote into a file of the user's data folder ("" when nothing). That is
    // HOME, the client's own, on POSIX systems; on Windows it is the user's profile, which every
    // client of the test program shares, so only what was added after this client started counts.
    std::string userFile(const std::string& name) const;

private:
    struct Child;

    // Waits up to the timeout for output (without end when negative); false at its end or when
    // none came in time.
    bool readMore(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

    // First, so that it outlives the child the destructor ends.
    test::TempDir m_home;
    // The sizes of the files in the user's profile when the client started (Windows only).
    std::map<std::string, std::uintmax_t> m_userFilesBefore;
    std::unique_ptr<Child> m_child;
    bool m_outputEnded = false;
    std::string m_output;
    size_t m_scanned = 0;
};

std::string clientBinary();

// Waits up to a minute for a top-level window with the title; 0 if none appears.
std::uintptr_t waitForWindow(UserInjector& injector, const std::string& title);
