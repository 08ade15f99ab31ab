#include <tests/support/fileaccess.h>

#include <sys/stat.h>

namespace test {

bool onlyOwnerMayOpen(const std::filesystem::path& file)
{
    struct stat info = {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

std::optional<unsigned> modeBits(const std::filesystem::path& path)
{
    struct stat info = {};
    if(::stat(path.c_str(), &info) != 0)
        return 07777;
    return static_cast<unsigned>(info.st_mode & 0777);
}

bool makeNamedPipe(const std::filesystem::path& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

} // namespace test
