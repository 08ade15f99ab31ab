#include <launcher/platform/platform.h>

#include <atomic>
#include <cstddef>
#include <cerrno>
#include <mutex>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A named mutex is an abstract-namespace stream socket "\0<uid>:<name>" that its holder keeps
// bound and listening; it vanishes with the holder's process. Probing connects and lets go. The
// connect never waits: a holder whose queue of connections is full still holds the mutex.
namespace launcher::platform {
namespace {

std::atomic<int> g_forcedProbe{-1};
std::mutex g_suffixMutex;
std::string g_suffix;

std::string suffix()
{
    std::lock_guard lock(g_suffixMutex);
    return g_suffix;
}

} // namespace

MutexProbe probeNamedMutex(const std::string& name)
{
    int forced = g_forcedProbe.load();
    if(forced >= 0)
        return static_cast<MutexProbe>(forced);

    std::string address(1, '\0');
    address += std::to_string(::getuid()) + ":" + name + suffix();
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

void forceMutexProbe(MutexProbe outcome)
{
    g_forcedProbe.store(static_cast<int>(outcome));
}

void resetMutexProbe()
{
    g_forcedProbe.store(-1);
}

void setNamedMutexSuffix(const std::string& value)
{
    std::lock_guard lock(g_suffixMutex);
    g_suffix = value;
}

} // namespace launcher::platform
