/*
 * Owns one socket handle and passes work on to the system calls in loopback::sys after checking
 * that the handle is valid. Sockets come from listenOn, connectTo or accept, and a move hands the
 * handle over and leaves kInvalid behind, so one object closes it. On an invalid socket,
 * operations do nothing or return false, 0, -1 or another invalid socket.
 */
#include <tools/net/loopback/loopbacksocket.h>

#include <utility>

#include <tools/net/loopback/socketcalls.h>

namespace loopback {

LoopbackSocket::~LoopbackSocket()
{
    close();
}

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept : m_handle(std::exchange(other.m_handle, kInvalid)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept
{
    // Without this check a self-assignment would close the handle and be left with kInvalid.
    if(this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, kInvalid);
    }
    return *this;
}

LoopbackSocket LoopbackSocket::listenOn(const std::string& ip, uint16_t port, int backlog)
{
    LoopbackSocket socket(sys::openStream());
    // On failure the local object's destructor closes the handle just opened.
    if(!socket.valid() || !sys::bindAndListen(socket.m_handle, ip, port, backlog))
        return {};
    return socket;
}

LoopbackSocket LoopbackSocket::connectTo(const std::string& ip, uint16_t port, ConnectResult* result)
{
    LoopbackSocket socket(sys::openStream());
    const ConnectResult outcome =
        socket.valid() ? sys::connectStream(socket.m_handle, ip, port) : ConnectResult::Failed;
    // Set on failure too: Refused and Failed both return an invalid socket, so this is what tells
    // them apart.
    if(result)
        *result = outcome;
    return outcome == ConnectResult::Connected ? std::move(socket) : LoopbackSocket();
}

uint16_t LoopbackSocket::localPort() const
{
    return valid() ? sys::localPort(m_handle) : 0;
}

LoopbackSocket LoopbackSocket::accept(int timeoutMillis)
{
    if(!waitReadable(timeoutMillis))
        return {};
    return LoopbackSocket(sys::acceptStream(m_handle));
}

bool LoopbackSocket::waitReadable(int timeoutMillis) const
{
    return valid() && sys::waitFor(m_handle, false, timeoutMillis);
}

bool LoopbackSocket::waitWritable(int timeoutMillis) const
{
    return valid() && sys::waitFor(m_handle, true, timeoutMillis);
}

void LoopbackSocket::setTimeouts(int millis)
{
    if(valid())
        sys::setTimeouts(m_handle, millis);
}

void LoopbackSocket::setNonBlocking()
{
    if(valid())
        sys::setNonBlocking(m_handle);
}

long LoopbackSocket::send(const char* data, size_t size)
{
    return valid() ? sys::send(m_handle, data, size) : -1;
}

long LoopbackSocket::receive(char* data, size_t size)
{
    return valid() ? sys::receive(m_handle, data, size) : -1;
}

void LoopbackSocket::shutdownWrite()
{
    if(valid())
        sys::shutdownWrite(m_handle);
}

void LoopbackSocket::closeWithReset()
{
    // The option must be set while the handle is still open, because it takes effect in the close
    // that follows.
    if(valid())
        sys::setHardClose(m_handle);
    close();
}

void LoopbackSocket::close()
{
    if(valid())
        sys::closeHandle(m_handle);
    // Forgetting the handle makes a second close(), such as the destructor's, do nothing.
    m_handle = kInvalid;
}

} // namespace loopback
