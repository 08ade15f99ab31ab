/*
 * Opens a listening socket on a port the kernel picks and hands out accepted connections as plain
 * descriptors. The caller owns each connection and ends it with closeSocket(), after
 * resetOnClose() if the peer is to see a reset.
 */
#include <tools/launcher/loopbacklistener.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace tools {

LoopbackListener::LoopbackListener()
{
    // This holds for the whole process; a write to a closed connection then fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still zero, which asks for a free one; getsockname then writes the
    // chosen port back into address, to be read below.
    if(listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
       ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if(listener >= 0)
            ::close(listener);
        throw std::runtime_error("test server could not listen");
    }
    m_socket = listener;
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    ::close(static_cast<int>(m_socket));
}

Socket LoopbackListener::accept(std::chrono::milliseconds wait)
{
    pollfd waiting{static_cast<int>(m_socket), POLLIN, 0};
    if(::poll(&waiting, 1, static_cast<int>(wait.count())) <= 0)
        return kNoSocket;
    // Close-on-exec is not inherited from the listener, so it is asked for again.
    int client = ::accept4(static_cast<int>(m_socket), nullptr, nullptr, SOCK_CLOEXEC);
    return client >= 0 ? client : kNoSocket;
}

void setReceiveTimeout(Socket connection, std::chrono::milliseconds time)
{
    // 1500 ms becomes 1 s and 500000 microseconds. A time of zero means no timeout.
    timeval timeout{static_cast<time_t>(time.count() / 1000), static_cast<suseconds_t>(time.count() % 1000 * 1000)};
    ::setsockopt(static_cast<int>(connection), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

void resetOnClose(Socket connection)
{
    // A zero linger time turns the close into a reset.
    linger abort{1, 0};
    ::setsockopt(static_cast<int>(connection), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void closeSocket(Socket connection)
{
    ::close(static_cast<int>(connection));
}

} // namespace tools
