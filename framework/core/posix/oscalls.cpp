/*
 * Implements the system calls with POSIX functions and std::filesystem, reporting failure through
 * return values.
 */
#include <framework/core/oscalls.h>

#include <framework/stdext/time.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace oscalls {

int processId()
{
    return static_cast<int>(getpid());
}

std::string currentDir()
{
    std::vector<char> buffer(4096);
    while(!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means only that the buffer is too small, so it doubles, from 4096 to 8192 and so
        // on; other errors give up.
        if(errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data()) + "/";
}

int64 fileModificationTime(const std::string& path)
{
    struct stat info = {};
    // Follows symbolic links, so the time is that of the target.
    if(stat(path.c_str(), &info) != 0)
        return 0;
    return stdext::file_time_from_unix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    // With an error_code, a failed copy returns false instead of throwing.
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

std::filesystem::path logFilePath(const std::string& name)
{
    return std::filesystem::path(name);
}

const char* lineEnding()
{
    return "\n";
}

} // namespace oscalls
