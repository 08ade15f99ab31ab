/*
 * Checks file permissions and creates special files, a named pipe or a socket, for tests that need
 * them.
 */
#include <tests/support/fileaccess.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {

bool onlyOwnerMayOpen(const std::filesystem::path& file)
{
    struct stat info = {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

std::optional<unsigned> modeBits(const std::filesystem::path& path)
{
    struct stat info = {};
    // A failed stat gives 07777, which no result masked with 0777 can equal.
    if(::stat(path.c_str(), &info) != 0)
        return 07777;
    return static_cast<unsigned>(info.st_mode & 0777);
}

bool makeNamedPipe(const std::filesystem::path& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool makeLocalSocket(const std::filesystem::path& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Leaves room for the terminating zero that the cleared address already holds.
    if(path.native().size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if(fd < 0)
        return false;
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    // Closing the descriptor does not remove the socket's file, so the path stays.
    return bound;
}

} // namespace test
