#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/system/error_code.hpp>

#include <framework/lua/luaobject.h>
#include <framework/net/declarations.h>
#include <framework/stdext/time.h>
#include <framework/stdext/types.h>

struct ssl_ctx_st;
struct ssl_st;

/// One asynchronous TCP connection, plain or TLS 1.3. Every completion handler runs on the main
/// thread inside poll(); each holds a counted reference, so a connection lives until its last
/// pending handler has run. The network library stays inside connection.cpp (see ConnectionIo).
class Connection : public LuaObject
{
public:
    using ErrorCallback = std::function<void(const boost::system::error_code&)>;
    using RecvCallback = std::function<void(uint8*, uint16)>;
    using ConnectCallback = std::function<void()>;

    static constexpr int kTimeoutMillis = 30000;
    // The longest a closed TLS connection waits for the peer to answer its close notification.
    static constexpr int kCloseGraceMillis = 1000;
    // Receive counts are 16-bit: no single delivery may exceed this.
    static constexpr size_t kMaxReceive = 65535;
    // The most a connection holds for a peer that does not take it: far above what a reading
    // peer leaves waiting, far below what would weigh on memory or make one write pause.
    static constexpr size_t kMaxUnsentBytes = 4 << 20;

    explicit Connection(bool secure = false);
    ~Connection() override;

    // The most one poll() does: handlers run, and time spent once one has run.
    static constexpr int kPollHandlerLimit = 512;
    static constexpr int kPollBudgetMicros = 8000;

    /// Runs the ready handlers of the shared I/O context without waiting, at most
    /// kPollHandlerLimit of them and for about kPollBudgetMicros; the rest wait for the next call.
    static void poll();
    /// Stops the shared I/O context and empties the pool of spare output streams.
    static void terminate();
    /// Shortens the 30 s time-outs; tests only (0 restores the default).
    static void setTimeoutMillisForTesting(int millis);

    /// Configures one TLS connection for one host: TLS 1.3 minimum, the CA file as the only
    /// trust, peer verification, and the host as DNS name (with SNI) or IP identity. Throws.
    static void setupTlsIdentity(ssl_ctx_st* context, ssl_st* ssl, const std::string& caFile, const std::string& host);

    void connect(const std::string& host, uint16 port, const ConnectCallback& connectCallback);
    void close();

    /// Queues bytes for the next write. A write that would take the unsent bytes past
    /// kMaxUnsentBytes is dropped, with every later one, and the connection fails at the next
    /// poll with ConnectionErrors::unsentLimit().
    void write(const uint8* buffer, size_t size);
    void read(uint16 bytes, const RecvCallback& callback);
    void readUntil(const std::string& delimiter, const RecvCallback& callback);
    void readSome(const RecvCallback& callback);

    void setErrorCallback(const ErrorCallback& errorCallback) { m_errorCallback = errorCallback; }

    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    bool isSecure() const { return m_secure; }
    stdext::ticks_t getActivityTime() const { return m_activityTime; }
    const boost::system::error_code& getError() const { return m_error; }
    /// The bytes written that the socket has not taken yet: those queued and the rest of the
    /// write under way.
    size_t getUnsentBytes() const;
    /// The peer's IPv4 address, first octet in the lowest byte; 0 (logged) when there is none.
    int getIp();

    // The listener sets these around its accept.
    void setConnecting() { m_connecting = true; }
    void setAccepted();

    struct Io;
    Io& io() { return *m_io; }

private:
    void onResolve(const boost::system::error_code& error);
    void onConnect(const boost::system::error_code& error);
    void onSecureConnect(const boost::system::error_code& error);
    void onSecureSetupFailed();
    void onRecv(const boost::system::error_code& error, size_t deliver);
    void onCanWrite(const boost::system::error_code& error);
    void internalWrite();
    void writeQueued();
    void failUnsentLimit();
    void onTimeout(const boost::system::error_code& error);
    void handleError(const boost::system::error_code& error);
    void closeAfterNotify();
    void sendCloseNotify();
    void closeSocket();
    void armReadTimer();
    bool beginRead(const RecvCallback& callback);

    ConnectCallback m_connectCallback;
    ErrorCallback m_errorCallback;
    RecvCallback m_recvCallback;
    std::unique_ptr<Io> m_io;
    bool m_writeInProgress = false;
    bool m_secure;
    bool m_connected = false;
    bool m_connecting = false;
    boost::system::error_code m_error;
    stdext::ticks_t m_activityTime;
};
