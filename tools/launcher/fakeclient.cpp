// A stand-in for the game client in launcher tests. It takes the client's single-instance
// lock (an abstract-namespace socket, as the real client does) unless told otherwise, then
// behaves as ZX_FAKE_CLIENT says:
//   "run:<ms>"     hold the lock for <ms> milliseconds, then exit 0;
//   "exit:<code>"  exit with <code> at once, without taking the lock.
// ZX_FAKE_CLIENT_LOCK_SUFFIX is appended to the lock's name (tests running side by side each
// watch their own). With ZX_FAKE_CLIENT_REPORT set it first writes there the open descriptors and the working
// folder, one a line.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <chrono>
#include <unistd.h>

namespace {

void report(const char* path)
{
    // Listed before the report file is opened, so that it does not count itself.
    std::string lines;
    char here[4096];
    lines += std::string("cwd ") + (::getcwd(here, sizeof here) ? here : "?") + "\n";
    DIR* dir = ::opendir("/proc/self/fd");
    int own = dir ? ::dirfd(dir) : -1;
    while(dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if(entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        lines += std::string("fd ") + entry->d_name + "\n";
    }
    if(dir)
        ::closedir(dir);
    std::ofstream(path) << lines;
}

int takeLock()
{
    std::string name(1, '\0');
    name += std::to_string(::getuid()) + ":Local\\MordunZorvane.PlayerClient";
    if(const char* suffix = std::getenv("ZX_FAKE_CLIENT_LOCK_SUFFIX"))
        name += suffix;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path, name.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if(fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

} // namespace

int main()
{
    if(const char* path = std::getenv("ZX_FAKE_CLIENT_REPORT"))
        report(path);
    const char* mode = std::getenv("ZX_FAKE_CLIENT");
    std::string behaviour = mode ? mode : "run:0";
    if(behaviour.compare(0, 5, "exit:") == 0)
        return std::atoi(behaviour.c_str() + 5);
    if(takeLock() < 0)
        return 3;
    int millis = behaviour.compare(0, 4, "run:") == 0 ? std::atoi(behaviour.c_str() + 4) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    return 0;
}
