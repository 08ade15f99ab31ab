/*
 * Holds a per-user lock by binding a Unix socket in the abstract namespace, which has no file and
 * frees the name once the socket is closed. A second bind to the same name fails, which tells
 * create that the lock is taken. While it is held, a thread accepts and closes connections from
 * probes until release wakes it through an eventfd.
 */
#include <framework/core/instancelock.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The leading zero byte makes the address abstract: user 1000 and the name "app" give that byte
// followed by 1000:app.
std::string InstanceLock::socketName(const std::string& name)
{
    // Built by appending: g++ 12 warns falsely on a chain of temporaries here.
    std::string address(1, '\0');
    address.append(std::to_string(::getuid()));
    address.push_back(':');
    address.append(name);
    return address;
}

InstanceLock::Result InstanceLock::create(const std::string& name)
{
    release();
    m_error = 0;

    const std::string address = socketName(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if(address.size() > sizeof(addr.sun_path)) {
        m_error = ENAMETOOLONG;
        return Result::Failed;
    }
    std::memcpy(addr.sun_path, address.data(), address.size());
    // In an abstract address every counted byte belongs to the name, so the length must leave out
    // the zeros after it.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if(fd < 0) {
        m_error = errno;
        return Result::Failed;
    }
    if(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        const int bindError = errno;
        ::close(fd);
        // A taken name is an answer rather than a failure, so error() stays 0.
        if(bindError == EADDRINUSE)
            return Result::AlreadyExists;
        m_error = bindError;
        return Result::Failed;
    }
    // Listening lets a probe's connect succeed; the probe thread accepts and closes each one.
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if(::listen(fd, 8) != 0 || wake < 0 || ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        m_error = errno;
        if(wake >= 0)
            ::close(wake);
        ::close(fd);
        return Result::Failed;
    }
    m_socket = fd;
    m_wake = wake;
    m_probes = std::thread([this] { closeProbes(); });
    return Result::Created;
}

void InstanceLock::closeProbes()
{
    for(;;) {
        pollfd waiting[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if(::poll(waiting, 2, -1) < 0 && errno != EINTR)
            return;
        if(waiting[1].revents != 0)
            return;
        int probe;
        // The socket is non-blocking, so this empties the queue and ends with EAGAIN instead of
        // hanging where the wake event would go unseen.
        while((probe = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
            ::close(probe);
        // Out of descriptors, say: wait a little rather than spin on a probe that stays queued.
        if(errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            ::poll(nullptr, 0, 100);
    }
}

void InstanceLock::release()
{
    // The thread uses both descriptors, so it must be joined before they are closed.
    if(m_probes.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_probes.join();
    }
    if(m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if(m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}
