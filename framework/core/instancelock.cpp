#include <framework/core/instancelock.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
    // Listening lets a probe's connect succeed; nobody is ever accepted.
    if(::listen(fd, 8) != 0) {
        m_error = errno;
        ::close(fd);
        return Result::Failed;
    }
    m_socket = fd;
    return Result::Created;
}

void InstanceLock::release()
{
    if(m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}
