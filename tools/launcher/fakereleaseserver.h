#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <tools/net/loopback/loopbacksocket.h>

#include <openssl/ssl.h>

namespace tools {

// A release server for tests: HTTPS on 127.0.0.1 (a free port) with a certificate issued by
// a test authority that it makes in a private folder. It serves exact bytes
// per path and answers per path and attempt as a script says.
class FakeReleaseServer
{
public:
    enum class Length { Exact, OneMore, Absent };

    struct Reply
    {
        Reply(int status = 200, std::string body = {}, std::string location = {}, Length length = Length::Exact)
            : status(status), body(std::move(body)), location(std::move(location)), length(length)
        {}

        int status = 200;
        std::string body;
        // Sent as Location for a redirect.
        std::string location;
        Length length = Length::Exact;
        // Sends this many body bytes, then resets the connection.
        long resetAfter = -1;
        // Waits this long after the request before the headers go out.
        std::chrono::milliseconds headerDelay{0};
    };
    // The attempt counts requests to the path from 1.
    using Script = std::function<Reply(int attempt)>;

    explicit FakeReleaseServer(const std::string& workDir);
    ~FakeReleaseServer();
    FakeReleaseServer(const FakeReleaseServer&) = delete;
    FakeReleaseServer& operator=(const FakeReleaseServer&) = delete;

    // The authority's certificate, for SSL_CERT_FILE.
    const std::string& authorityFile() const { return m_authority; }
    int port() const { return m_listener.localPort(); }
    // "https://127.0.0.1:<port>"
    std::string origin() const;

    void serve(const std::string& path, const std::string& body);
    void script(const std::string& path, Script script);
    void remove(const std::string& path);
    int requests(const std::string& path) const;
    int totalRequests() const;
    // The Accept-Encoding header of the last request to path.
    std::string acceptEncoding(const std::string& path) const;
    void resetCounts();
    // Every later connection waits this long before its TLS handshake.
    void stallHandshakes(std::chrono::milliseconds time);

private:
    void run();
    void handle(loopback::LoopbackSocket client);
    Reply replyFor(const std::string& path);
    // Sleeps for time, or less when the server stops.
    void pause(std::chrono::milliseconds time) const;

    std::string m_authority;
    SSL_CTX* m_context = nullptr;
    loopback::LoopbackSocket m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_handshakeStall{0};
    mutable std::mutex m_mutex;
    std::map<std::string, Script> m_scripts;
    std::map<std::string, int> m_counts;
    std::map<std::string, std::string> m_encodings;
    std::thread m_thread;
};

} // namespace tools
