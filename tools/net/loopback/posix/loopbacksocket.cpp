/*
 * Carries out LoopbackSocket's operations with POSIX calls on IPv4 stream sockets. A descriptor
 * starts in openStream or acceptStream, is passed into the other functions as an integer, and ends
 * in closeHandle. Failures come back as -1, false, 0 or a ConnectResult. Apart from the SIGPIPE
 * setting, made once for the process, no state is kept here, so the caller must hold the handle
 * and close it once.
 */
#include <tools/net/loopback/socketcalls.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback::sys {

namespace {

bool toAddress(const std::string& ip, uint16_t port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton returns 1 for a numeric dotted address; a host name such as localhost gives false.
    return ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) == 1;
}

int fd(intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

intptr_t openStream()
{
    // The TLS library writes with plain send(): a peer that went away must fail that write, not
    // end the process with SIGPIPE.
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
    // Not handed to the programs that tests start.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool bindAndListen(intptr_t handle, const std::string& ip, uint16_t port, int backlog)
{
    sockaddr_in address;
    // A bad address stops the chain before bind. Port 0 lets the system pick a free port, which
    // localPort then reports.
    return toAddress(ip, port, address) &&
           ::bind(fd(handle), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
           ::listen(fd(handle), backlog) == 0;
}

LoopbackSocket::ConnectResult connectStream(intptr_t handle, const std::string& ip, uint16_t port)
{
    sockaddr_in address;
    if(!toAddress(ip, port, address))
        return LoopbackSocket::ConnectResult::Failed;
    if(::connect(fd(handle), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return LoopbackSocket::ConnectResult::Connected;
    // errno is read straight after connect, before another call can overwrite it.
    return errno == ECONNREFUSED ? LoopbackSocket::ConnectResult::Refused : LoopbackSocket::ConnectResult::Failed;
}

uint16_t localPort(intptr_t handle)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if(::getsockname(fd(handle), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

intptr_t acceptStream(intptr_t handle)
{
    return ::accept4(fd(handle), nullptr, nullptr, SOCK_CLOEXEC);
}

bool waitFor(intptr_t handle, bool writable, int timeoutMillis)
{
    pollfd p{fd(handle), static_cast<short>(writable ? POLLOUT : POLLIN), 0};
    // Errors and hang-ups are reported without being asked for, so they count as ready too. A
    // time-out (0) and a failed poll (-1) both give false.
    return ::poll(&p, 1, timeoutMillis) > 0;
}

void setTimeouts(intptr_t handle, int millis)
{
    // The remainder is given in microseconds: 1500 ms becomes 1 s and 500000 us. Zero means no
    // limit.
    const timeval limit{millis / 1000, (millis % 1000) * 1000};
    ::setsockopt(fd(handle), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd(handle), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

void setNonBlocking(intptr_t handle)
{
    ::fcntl(fd(handle), F_SETFL, ::fcntl(fd(handle), F_GETFL) | O_NONBLOCK);
}

long send(intptr_t handle, const char* data, size_t size)
{
    return static_cast<long>(::send(fd(handle), data, size, MSG_NOSIGNAL));
}

long receive(intptr_t handle, char* data, size_t size)
{
    return static_cast<long>(::recv(fd(handle), data, size, 0));
}

void shutdownWrite(intptr_t handle)
{
    ::shutdown(fd(handle), SHUT_WR);
}

void setHardClose(intptr_t handle)
{
    // Linger switched on with zero seconds makes close drop unsent data and reset the connection.
    const linger hard{1, 0};
    ::setsockopt(fd(handle), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
}

void closeHandle(intptr_t handle)
{
    ::close(fd(handle));
}

} // namespace loopback::sys
