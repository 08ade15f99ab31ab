#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <tests/app/process/serverpump.h>

// The sample's game server for a played-sample test, as scripts/run.sh starts it: the copy of
// the sample's work directory gets the generated world and fonts and the server's CA, and the
// server listens on 127.0.0.1 with every line it logs kept by the pump. In this process on
// POSIX systems (posix/); on Windows the Linux build's programs serve (win32/).
class SampleSession
{
public:
    explicit SampleSession(const std::filesystem::path& sampleDir);
    ~SampleSession();
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    // Why this system cannot run the session (the test is skipped); empty when it can.
    const std::string& unavailable() const { return m_unavailable; }
    // Why the session did not start; empty once the server listens.
    const std::string& failure() const { return m_failure; }
    uint16_t port() const { return m_port; }
    const std::string& rsaModulus() const { return m_rsa; }
    ServerPump& pump() { return *m_pump; }
    // What went wrong inside the server while it served.
    std::vector<std::string> faults() const;

private:
    struct Server;

    std::string m_unavailable;
    std::string m_failure;
    uint16_t m_port = 0;
    std::string m_rsa;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<ServerPump> m_pump;
};
