#include <launcher/platform/backend.h>

#include <cstddef>
#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A named mutex is an abstract-namespace stream socket "\0<uid>:<name>" that its holder keeps
// bound and listening; it vanishes with the holder's process. Probing connects and lets go. The
// connect never waits: a holder whose queue of connections is full still holds the mutex.
namespace launcher::platform {

MutexProbe systemMutexProbe(const std::string& name)
{
    std::string address(1, '\0');
    address += std::to_string(::getuid()) + ":" + name;
    struct sockaddr_un socketAddress = {};
    if(address.size() > sizeof socketAddress.sun_path)
        return MutexProbe::Unverified;
    socketAddress.sun_family = AF_UNIX;
    address.copy(socketAddress.sun_path, address.size());
    auto length = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + address.size());

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if(fd < 0)
        return MutexProbe::Unverified;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const struct sockaddr*>(&socketAddress), length);
    } while(result != 0 && errno == EINTR);
    int code = errno;
    ::close(fd);
    if(result == 0 || code == EAGAIN || code == EINPROGRESS)
        return MutexProbe::Held;
    if(code == ECONNREFUSED || code == ENOENT)
        return MutexProbe::NotFound;
    return MutexProbe::Unverified;
}

} // namespace launcher::platform
