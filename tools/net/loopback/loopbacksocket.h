#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace loopback {

/// One TCP socket of a test peer: a listener or a connected stream, blocking unless made
/// otherwise. It is closed when the object goes. A peer that has gone makes a send fail; it never
/// ends the process.
class LoopbackSocket
{
public:
    enum class ConnectResult { Connected, Refused, Failed };

    LoopbackSocket() = default;
    ~LoopbackSocket();
    LoopbackSocket(LoopbackSocket&& other) noexcept;
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    /// A listener on the IPv4 address (any of 127/8) and port (0: a free one); invalid when the
    /// address cannot be bound.
    static LoopbackSocket listenOn(const std::string& address = "127.0.0.1", uint16_t port = 0, int backlog = 4);
    /// A blocking connect to the IPv4 address; the socket is valid only when connected.
    static LoopbackSocket connectTo(const std::string& address, uint16_t port, ConnectResult* result = nullptr);

    bool valid() const { return m_handle != kInvalid; }
    /// The port this socket is bound to (0 when it is not).
    uint16_t localPort() const;
    /// The next connection on a listener, or an invalid socket after the time-out.
    LoopbackSocket accept(int timeoutMillis);
    /// Waits until a receive would not block (data, end of stream or error) or the time-out.
    bool waitReadable(int timeoutMillis) const;
    bool waitWritable(int timeoutMillis) const;
    /// Limits each blocking send and receive to this long.
    void setTimeouts(int millis);
    void setNonBlocking();
    /// Bytes sent (> 0), or <= 0 on error or end.
    long send(const char* data, size_t size);
    /// Bytes received (> 0), 0 at the end of the stream, < 0 on error or time-out.
    long receive(char* data, size_t size);
    /// Ends this side's sending: the peer reads the end of the stream, this side may still read.
    void shutdownWrite();
    /// Closes so that the peer sees a reset rather than an orderly end.
    void closeWithReset();
    void close();
    /// The descriptor for a TLS library that takes the socket as an int.
    int tlsHandle() const { return static_cast<int>(m_handle); }

private:
    explicit LoopbackSocket(intptr_t handle) : m_handle(handle < 0 ? kInvalid : handle) {}
    static constexpr intptr_t kInvalid = -1;
    intptr_t m_handle = kInvalid;
};

} // namespace loopback
