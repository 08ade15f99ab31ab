// The lock is an abstract Unix socket (see posixinstancelock.h). The socket is closed on exec,
// so a child never inherits the lock. A thread of the holder accepts and closes every probe,
// so that probes never fill the socket's queue and a prober never waits.
#include <framework/core/instancelock.h>

#include <framework/core/posix/posixinstancelock.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

struct InstanceLock::Held
{
    int socket = -1;
    // Wakes the probe thread when the lock is released.
    int wake = -1;
    std::thread probes;

    void closeProbes();
};

std::string posixinstancelock::socketName(const std::string& name)
{
    // Built by appending: g++ 12 warns falsely on a chain of temporaries here.
    std::string address(1, '\0');
    address.append(std::to_string(::getuid()));
    address.push_back(':');
    address.append(name);
    return address;
}

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Result InstanceLock::create(const std::string& name)
{
    release();
    m_error = 0;

    const std::string address = posixinstancelock::socketName(name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if(address.size() > sizeof(addr.sun_path)) {
        m_error = ENAMETOOLONG;
        return Result::Failed;
    }
    std::memcpy(addr.sun_path, address.data(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if(fd < 0) {
        m_error = errno;
        return Result::Failed;
    }
    if(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        const int bindError = errno;
        ::close(fd);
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
    m_held = std::make_unique<Held>();
    m_held->socket = fd;
    m_held->wake = wake;
    Held* held = m_held.get();
    m_held->probes = std::thread([held] { held->closeProbes(); });
    return Result::Created;
}

void InstanceLock::Held::closeProbes()
{
    for(;;) {
        pollfd waiting[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
        if(::poll(waiting, 2, -1) < 0 && errno != EINTR)
            return;
        if(waiting[1].revents != 0)
            return;
        int probe;
        while((probe = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
            ::close(probe);
        // Out of descriptors, say: wait a little rather than spin on a probe that stays queued.
        if(errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            ::poll(nullptr, 0, 100);
    }
}

void InstanceLock::release()
{
    if(!m_held)
        return;
    if(m_held->probes.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_held->wake, &one, sizeof one);
        m_held->probes.join();
    }
    ::close(m_held->wake);
    ::close(m_held->socket);
    m_held.reset();
}
