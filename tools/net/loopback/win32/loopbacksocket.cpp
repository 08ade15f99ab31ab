/*
 * Carries out LoopbackSocket's operations through Winsock. openStream starts the library on its
 * first call and, like acceptStream, passes the new SOCKET through own(), which turns it into the
 * intptr_t handle that the other functions take; sock() converts it back for each call. Errors are
 * folded into -1, false, 0 or a ConnectResult, and closing the handle is left to the caller.
 */
#include <tools/net/loopback/socketcalls.h>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace loopback::sys {

namespace {

bool toAddress(const std::string& ip, uint16_t port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) == 1;
}

// A socket handle of the process's own, not handed to the programs that tests start.
intptr_t own(SOCKET s)
{
    // SOCKET is unsigned, so INVALID_SOCKET is mapped explicitly to the -1 that stands for no
    // handle.
    if(s == INVALID_SOCKET)
        return -1;
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<intptr_t>(s);
}

SOCKET sock(intptr_t handle)
{
    return static_cast<SOCKET>(handle);
}

// The size passed on is that of T, so the value must have the exact type Winsock expects for the
// option: BOOL, DWORD or linger here.
template<typename T>
void setOption(intptr_t handle, int name, const T& value)
{
    ::setsockopt(sock(handle), SOL_SOCKET, name, reinterpret_cast<const char*>(&value), sizeof(value));
}

} // namespace

intptr_t openStream()
{
    // Winsock counts its users; the first socket of the process starts it for the process's life.
    static const bool started = [] {
        WSADATA data;
        // The static's initializer runs once, even with several threads. If it fails, later calls
        // of openStream return -1 as well.
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return own(started ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET);
}

bool bindAndListen(intptr_t handle, const std::string& ip, uint16_t port, int backlog)
{
    sockaddr_in address;
    // Exclusive use: no other socket may take the port over while this one listens.
    const BOOL exclusive = TRUE;
    // Must come before bind, since the option governs how the port is claimed.
    setOption(handle, SO_EXCLUSIVEADDRUSE, exclusive);
    return toAddress(ip, port, address) &&
           ::bind(sock(handle), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
           ::listen(sock(handle), backlog) == 0;
}

LoopbackSocket::ConnectResult connectStream(intptr_t handle, const std::string& ip, uint16_t port)
{
    sockaddr_in address;
    if(!toAddress(ip, port, address))
        return LoopbackSocket::ConnectResult::Failed;
    if(::connect(sock(handle), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return LoopbackSocket::ConnectResult::Connected;
    // Winsock reports errors through WSAGetLastError rather than errno, and it is read before
    // another call can replace the value.
    return ::WSAGetLastError() == WSAECONNREFUSED ? LoopbackSocket::ConnectResult::Refused
                                                  : LoopbackSocket::ConnectResult::Failed;
}

uint16_t localPort(intptr_t handle)
{
    sockaddr_in address{};
    int length = sizeof(address);
    // A socket that is not bound yet makes getsockname fail, which gives 0.
    if(::getsockname(sock(handle), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

intptr_t acceptStream(intptr_t handle)
{
    return own(::accept(sock(handle), nullptr, nullptr));
}

bool waitFor(intptr_t handle, bool writable, int timeoutMillis)
{
    WSAPOLLFD p{sock(handle), static_cast<short>(writable ? POLLWRNORM : POLLRDNORM), 0};
    // Error and hang-up conditions count as ready too, so a waiting caller wakes up and meets the
    // error in its next call. A time-out and a failed poll both give false.
    return ::WSAPoll(&p, 1, timeoutMillis) > 0;
}

void setTimeouts(intptr_t handle, int millis)
{
    // Winsock takes the time-outs as milliseconds in a DWORD.
    const DWORD limit = static_cast<DWORD>(millis);
    setOption(handle, SO_RCVTIMEO, limit);
    setOption(handle, SO_SNDTIMEO, limit);
}

void setNonBlocking(intptr_t handle)
{
    // A non-zero argument to FIONBIO turns blocking off.
    u_long on = 1;
    ::ioctlsocket(sock(handle), FIONBIO, &on);
}

long send(intptr_t handle, const char* data, size_t size)
{
    return ::send(sock(handle), data, static_cast<int>(size), 0);
}

long receive(intptr_t handle, char* data, size_t size)
{
    return ::recv(sock(handle), data, static_cast<int>(size), 0);
}

void shutdownWrite(intptr_t handle)
{
    ::shutdown(sock(handle), SD_SEND);
}

void setHardClose(intptr_t handle)
{
    // On with zero seconds: closesocket then aborts the connection instead of finishing it in the
    // background.
    const linger hard{1, 0};
    setOption(handle, SO_LINGER, hard);
}

void closeHandle(intptr_t handle)
{
    ::closesocket(sock(handle));
}

} // namespace loopback::sys
