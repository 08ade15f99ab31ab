#pragma once

#include <chrono>
#include <cstdint>

namespace tools {

// A connected socket of the system's, as a number (a descriptor or a Windows SOCKET).
using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// A listening TCP socket on 127.0.0.1 at a free port. Writing to a connection that the peer
// closed gives an error, never the end of the process.
class LoopbackListener
{
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }
    // A connection that came within the time, else kNoSocket.
    Socket accept(std::chrono::milliseconds wait);

private:
    Socket m_socket = kNoSocket;
    int m_port = 0;
};

// Receives on the connection fail after the time without data.
void setReceiveTimeout(Socket connection, std::chrono::milliseconds time);
// Closing the connection resets it rather than ending it in order.
void resetOnClose(Socket connection);
void closeSocket(Socket connection);

} // namespace tools
