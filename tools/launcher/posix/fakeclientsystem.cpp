/*
 * Gives the fake client its system side on Linux: the report comes from /proc/self/fd, the lock is
 * a bound abstract socket and readiness is a plain sleep. The report must be made before the lock
 * is taken, or the lock's socket would be listed in it.
 */
#include <tools/launcher/fakeclientsystem.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <thread>

namespace tools::fakeclient {

std::string processReport()
{
    std::string lines;
    char here[4096];
    lines += std::string("cwd ") + (::getcwd(here, sizeof here) ? here : "?") + "\n";
    DIR* dir = ::opendir("/proc/self/fd");
    // Listing the folder opens a descriptor itself, which is left out below.
    int own = dir ? ::dirfd(dir) : -1;
    while(dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if(entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        lines += std::string("fd ") + entry->d_name + "\n";
    }
    if(dir)
        ::closedir(dir);
    return lines;
}

bool takeInstanceLock(const std::string& name)
{
    std::string address(1, '\0');
    address += std::to_string(::getuid()) + ":" + name;
    sockaddr_un socketAddress{};
    if(address.size() > sizeof socketAddress.sun_path)
        return false;
    socketAddress.sun_family = AF_UNIX;
    address.copy(socketAddress.sun_path, address.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The length ends at the name's last byte, because zeros after it would count as part of an
    // abstract name.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    // The descriptor stays open on success: the name is held until the process ends, and a second
    // bind to it fails.
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), length) == 0 && ::listen(fd, 4) == 0;
}

void stayReady(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

} // namespace tools::fakeclient
