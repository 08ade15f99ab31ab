/*
 * Listens on an IPv4 loopback port chosen by the system and hands out accepted connections as
 * plain Socket values. The constructor starts Winsock and the destructor closes the listener
 * before releasing Winsock. Accepted sockets are not tracked here: the caller sets their options
 * and ends each with closeSocket.
 */
#include <tools/launcher/loopbacklistener.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace tools {

LoopbackListener::LoopbackListener()
{
    WSADATA data;
    if(::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("test server could not start Winsock");
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, so bind picks a free one; getsockname then writes the real port into
    // the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Exclusive use: no other socket may take over the port while it listens.
    BOOL exclusive = TRUE;
    // The chain stops at the first failure. Exclusive use has to be set before bind to take
    // effect.
    if(listener == INVALID_SOCKET ||
       ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                    sizeof exclusive) != 0 ||
       ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
       ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, so the socket and the Winsock
        // start are undone here.
        if(listener != INVALID_SOCKET)
            ::closesocket(listener);
        ::WSACleanup();
        throw std::runtime_error("test server could not listen");
    }
    // Not handed to the processes that tests start.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(listener), HANDLE_FLAG_INHERIT, 0);
    m_socket = static_cast<Socket>(listener);
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    ::closesocket(static_cast<SOCKET>(m_socket));
    ::WSACleanup();
}

Socket LoopbackListener::accept(std::chrono::milliseconds wait)
{
    // Polling first bounds the wait, as accept itself would block until a client came. Zero from
    // the poll means time ran out and a negative result an error; both give kNoSocket.
    WSAPOLLFD waiting{static_cast<SOCKET>(m_socket), POLLRDNORM, 0};
    if(::WSAPoll(&waiting, 1, static_cast<INT>(wait.count())) <= 0)
        return kNoSocket;
    SOCKET client = ::accept(static_cast<SOCKET>(m_socket), nullptr, nullptr);
    if(client == INVALID_SOCKET)
        return kNoSocket;
    ::SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
    return static_cast<Socket>(client);
}

void setReceiveTimeout(Socket connection, std::chrono::milliseconds time)
{
    // Winsock takes this option as a DWORD of milliseconds, where zero means waiting without
    // limit.
    DWORD timeout = static_cast<DWORD>(time.count());
    ::setsockopt(static_cast<SOCKET>(connection), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
}

// Only sets the option; the reset happens at the later closeSocket call.
void resetOnClose(Socket connection)
{
    // A zero linger time turns the close into a reset.
    linger abort{1, 0};
    ::setsockopt(static_cast<SOCKET>(connection), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
}

void closeSocket(Socket connection)
{
    ::closesocket(static_cast<SOCKET>(connection));
}

} // namespace tools
