#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <tools/net/fakegameserver/scenario.h>
#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/wirecodec.h>
#include <tools/net/loopback/loopbacksocket.h>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace fgs {

// A game server for tests on 127.0.0.1 (TLS 1.3 only). It accepts one client at a time, runs
// the scenario on the first one, decodes every client message into its log and sends what tests
// push. Everything runs on a thread of its own; the accessors are safe from any thread.
class FakeGameServer
{
public:
    struct Options
    {
        SessionConfig session;
        std::string certFile;
        std::string keyFile;
        Scenario scenario;
    };

    explicit FakeGameServer(Options options);
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    // 0 when the server could not listen (see faults()).
    uint16_t port() const { return m_port; }
    // One server message (records before framing), sent on the current connection as soon as
    // the server thread gets to it.
    void push(const std::string& message);
    // Closes the current connection in order once what was pushed before has gone out.
    void closeClient();
    // The decoded client messages, one line each, in arrival order.
    std::vector<std::string> log() const;
    // The lines from the given index on, and how many there are, without copying the rest:
    // for waits that look again after each pump.
    std::vector<std::string> logFrom(size_t first) const;
    size_t logLineCount() const;
    // Waits until a line starting with the prefix has arrived (counting from the first line).
    bool waitFor(const std::string& prefix, int timeoutMillis = 5000) const;
    // Waits until the log has at least this many lines.
    bool waitForLines(size_t count, int timeoutMillis = 5000) const;
    // Steps that failed, framing faults, TLS failures.
    std::vector<std::string> faults() const;
    // True once the scenario has run to its end (or failed).
    bool scenarioDone() const { return m_scenarioDone; }
    // True once the client has closed the current connection.
    bool clientClosed() const { return m_clientClosed; }
    // Waits until the client closed the connection.
    bool waitForClientClose(int timeoutMillis = 5000) const;
    // Whether the client ended its last stream with a TLS close notification.
    bool clientSentCloseNotify() const { return m_closeNotified; }
    void stop();

private:
    void run();
    bool listenOnLoopback();
    bool acceptClient();
    void serveConnection(bool withScenario);
    bool runStep(const ScenarioStep& step);
    bool expectLine(const std::string& prefix, int timeoutMillis);
    // Reads, decodes and sends pushed messages for a while; false once the connection is gone.
    bool pump(int millis);
    bool readAvailable();
    void takeFrames();
    void takeMessage(const std::string& body);
    bool writeMessage(const std::string& body);
    // A client hanging up before it has taken every byte is a fault, unless the client may refuse
    // the bytes partway (a broken frame it drops at its header).
    enum class HangUp { Fault, Expected };
    bool writeBytes(const std::string& bytes, HangUp hangUp = HangUp::Fault);
    void endConnection(bool reset);
    void addLine(const std::string& line);
    void addFault(const std::string& fault);

    Options m_options;
    SSL_CTX* m_context = nullptr;
    loopback::LoopbackSocket m_listener;
    uint16_t m_port = 0;
    loopback::LoopbackSocket m_socket;
    SSL* m_ssl = nullptr;
    std::string m_received;
    FrameLayers m_in;
    FrameLayers m_out;
    size_t m_expectCursor = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_log;
    std::vector<std::string> m_faults;
    std::deque<std::string> m_pushed;
    // The number of pushed messages to send before closing; -1 when no close is asked.
    long m_closeAfter = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_scenarioDone{false};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<bool> m_closeNotified{false};
    std::thread m_thread;
};

} // namespace fgs
