/*
 * Wraps POSIX calls for file status, folders, environment, clock and process paths. Failures of
 * the file and path calls are returned as values, with errno read straight after the failing call.
 * Each status built here passes through statusFrom and then reportedStatus, which has the last
 * word on it. The functions keep no state between calls.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/posix/internal.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher::platform {

FileStatus statusFrom(const struct stat& st, const std::string& path)
{
    FileStatus status;
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.isSymlink = S_ISLNK(st.st_mode);
    status.isReparse = status.isSymlink;
    status.size = static_cast<int64_t>(st.st_size);
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    status.links = static_cast<uint64_t>(st.st_nlink);
    // The cast comes first so the product is computed in 64 bits: 2 s and 5 ns give 2000000005.
    status.modifiedNanos = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return reportedStatus(status, path);
}

Expected<FileStatus> statPath(const std::string& path)
{
    struct stat st = {};
    // lstat describes a link itself, so isSymlink can be true and a dangling link still has a
    // status.
    if(::lstat(path.c_str(), &st) != 0)
        return systemError("lstat", path, errno);
    return statusFrom(st, path);
}

Status createDirectories(const std::string& path, unsigned mode)
{
    struct stat st = {};
    // stat follows links, so a link to a folder counts as an existing folder.
    if(::stat(path.c_str(), &st) == 0) {
        if(S_ISDIR(st.st_mode))
            return std::nullopt;
        return systemError("mkdir", path, ENOTDIR);
    }
    std::string trimmed = path;
    // Otherwise "/a/b/" would yield "/a/b" as its own parent; a lone "/" stays.
    while(trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.find_last_of('/');
    // "/a/b" has its last slash at 2, so "/a" is made first; "/a" (slash at 0) and "a" (no slash)
    // end the recursion.
    if(slash != std::string::npos && slash > 0) {
        if(Status parent = createDirectories(trimmed.substr(0, slash), mode))
            return parent;
    }
    // Another process may create the folder after the stat above, so EEXIST is no failure.
    if(::mkdir(trimmed.c_str(), mode) != 0 && errno != EEXIST)
        return systemError("mkdir", trimmed, errno);
    return std::nullopt;
}

std::string environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // An unset variable and an empty one look the same to callers.
    return value ? std::string(value) : std::string();
}

std::string localApplicationData()
{
    std::string local = environment("LOCALAPPDATA");
    if(!local.empty())
        return local;
    // The base directory rules ignore a relative setting.
    std::string data = environment("XDG_DATA_HOME");
    if(!data.empty() && data.front() == '/')
        return data;
    std::string home = environment("HOME");
    if(home.empty() || home.front() != '/')
        return std::string();
    return home + "/.local/share";
}

int64_t unixTimeNanos()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

Expected<std::string> executablePath()
{
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if(length < 0)
        return systemError("readlink", "/proc/self/exe", errno);
    // readlink cuts a long path silently, so a full buffer may be incomplete; 4095 bytes is the
    // longest accepted.
    if(static_cast<size_t>(length) >= path.size())
        return fail("executable path is too long");
    path.resize(static_cast<size_t>(length));
    return path;
}

Expected<std::string> workingDirectory()
{
    std::string path(4096, '\0');
    if(!::getcwd(path.data(), path.size()))
        return systemError("getcwd", ".", errno);
    // getcwd ends the path with a null, and the rest of the buffer is dropped there.
    path.resize(std::char_traits<char>::length(path.c_str()));
    return path;
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    // Skips the program name; with argc 0 the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void ignoreBrokenPipes()
{
    // Writing to a closed pipe then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// The bytes exactly, without a final newline.
Status writePrivateFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if(fd < 0)
        return fail("open " + path + ": " + std::strerror(errno));
    FileHandle file(fd, path);
    if(Status error = file.write(bytes.data(), bytes.size()))
        return error;
    // Returned so that an error reported only on closing reaches the caller.
    return file.close();
}

} // namespace launcher::platform
