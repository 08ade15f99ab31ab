#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/ssl.h>

#include <tests/support/tempdir.h>
#include <tools/net/loopback/loopbacksocket.h>

namespace nettest {

/// A test CA and server certificates (P-256 keys), made with the TLS library in a fresh directory.
/// Leaf names: "good" (DNS localhost, IP 127.0.0.1 and ::1), "dnsonly" (DNS localhost),
/// "wrongname" (DNS other.example), "rogue" (as good, from another CA), "wildcard"
/// (DNS *.example.test), "partial" (DNS a*.example.test), "cnonly" (no alternative names, common
/// name localhost).
class TestPki
{
public:
    TestPki();
    const std::string& caFile() const { return m_caFile; }
    std::string certFile(const std::string& leaf) const { return m_dir.file(leaf + ".pem"); }
    std::string keyFile(const std::string& leaf) const { return m_dir.file(leaf + ".key"); }
    bool ok() const { return m_ok; }

private:
    bool makeCa(const std::string& name);
    bool makeLeaf(const std::string& name, const std::string& altNames, const std::string& ca,
                  const std::string& commonName = std::string());
    bool makeCertificate(const std::string& name, const std::string& commonName, const std::string& issuer,
                         const std::vector<std::pair<int, std::string>>& extensions, int days);

    test::TempDir m_dir;
    std::string m_caFile;
    bool m_ok = false;
};

/// Both ends of one accepted connection, plain or TLS, with blocking calls and 5 s time-outs.
class Peer
{
public:
    Peer(loopback::LoopbackSocket& socket, SSL* ssl) : m_socket(socket), m_ssl(ssl) {}
    bool write(const std::string& bytes);
    /// Exactly n bytes, or false on end of stream, error or time-out.
    bool readExact(size_t n, std::string& out);
    /// What one receive call returns (empty on end of stream or time-out).
    std::string readOnce();
    /// Everything until the other side closes (or the time-out).
    std::string readToEnd();
    /// Waits until the other side closes; true when it did.
    bool waitForClose();
    /// Waits until the other side ends its TLS stream; true only for a close notification (a
    /// bare cut or a plain stream is false).
    bool waitForCloseNotify();

private:
    bool waitReadable();
    /// One read of at most `size` bytes: > 0 bytes, <= 0 at the end, on error or time-out.
    int readSome(char* buffer, size_t size);
    loopback::LoopbackSocket& m_socket;
    SSL* m_ssl;
};

/// A one-connection loopback server on a thread of its own: accepts one client on 127.0.0.1,
/// does the TLS handshake when a certificate is given, runs the script and closes.
class LoopbackServer
{
public:
    struct Options
    {
        std::string certFile; // empty: plain TCP
        std::string keyFile;
        int maxProtocol = 0;                   // e.g. TLS1_2_VERSION to refuse TLS 1.3
        bool acceptOnly = false;               // no handshake: the script gets the raw socket
        std::string bindAddress = "127.0.0.1"; // any address of 127/8 is loopback
        bool cutTls = false;                   // closes without the TLS close notification
    };

    LoopbackServer(const Options& options, std::function<void(Peer&)> script);
    ~LoopbackServer();

    unsigned short port() const { return m_port; }
    /// Joins the server thread (bounded by its own time-outs).
    void join();
    bool handshakeOk() const { return m_handshakeOk; }
    /// True once the script has returned; what it stored is then safe to read on this thread.
    bool finished() const { return m_done; }
    /// The server name the client sent (empty when none).
    std::string serverName() const;

private:
    void run(std::function<void(Peer&)> script);

    Options m_options;
    loopback::LoopbackSocket m_listener;
    unsigned short m_port = 0;
    SSL_CTX* m_context = nullptr;
    std::atomic<bool> m_handshakeOk{false};
    std::string m_serverName;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

/// A peer script that takes nothing until released, bounded in case the test never does.
class IdlePeer
{
public:
    std::function<void(Peer&)> script()
    {
        return [this](Peer&) {
            for(int waited = 0; waited < 1200 && !m_released; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
    }
    void release() { m_released = true; }

private:
    std::atomic<bool> m_released{false};
};

/// Releases the idle peer when the test leaves, before the server joins its thread.
struct ReleaseOnExit
{
    IdlePeer& peer;
    ~ReleaseOnExit() { peer.release(); }
};

/// Polls the network until the condition holds or the wall-clock limit passes.
bool pumpUntil(const std::function<bool()>& condition, int limitMillis = 30000);
/// Polls the network for a while regardless (to show that nothing more happens).
void pumpFor(int millis);

/// A free loopback port at this moment.
unsigned short freePort();

} // namespace nettest
