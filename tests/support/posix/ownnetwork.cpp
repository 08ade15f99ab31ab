/*
 * Moves the calling thread into a new network namespace and switches on its loopback interface.
 */
#include <tests/support/ownnetwork.h>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

std::string enterOwnNetwork()
{
    if(::unshare(CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    // A new namespace's loopback interface starts down.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    // The cleared request and the length limit keep the name terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if(fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0) {
        // The flags were read first, so the others survive the write.
        request.ifr_flags |= IFF_UP;
        ::ioctl(fd, SIOCSIFFLAGS, &request);
    }
    if(fd >= 0)
        ::close(fd);
    return std::string();
}

} // namespace test
