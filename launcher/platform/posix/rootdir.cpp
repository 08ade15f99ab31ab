#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/posix/internal.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace launcher::platform {
namespace {

// glibc has no wrapper for openat2; RESOLVE_BENEATH refuses "..", absolute names and links
// that leave the directory.
int openBeneath(int dirFd, const std::string& dirPath, const std::string& name, uint64_t flags, uint64_t mode)
{
    reachedBeneathRoot(name == "." ? dirPath : dirPath + "/" + name);
    struct open_how how = {};
    how.flags = flags | O_CLOEXEC;
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN reports a rename race during the walk; a few retries ride it out.
    long fd = -1;
    for(int attempt = 0; attempt < 16; ++attempt) {
        fd = ::syscall(SYS_openat2, dirFd, name.c_str(), &how, sizeof how);
        if(fd >= 0 || (errno != EINTR && errno != EAGAIN))
            break;
    }
    return static_cast<int>(fd);
}

// A name split into the folder that holds it (opened beneath the root) and its last element.
struct Parent
{
    int fd = -1;
    std::string base;
    ~Parent()
    {
        if(fd >= 0)
            ::close(fd);
    }
};

Status openParent(int rootFd, const std::string& rootPath, const std::string& name, const std::string& operation,
                  Parent& parent)
{
    size_t slash = name.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    parent.base = slash == std::string::npos ? name : name.substr(slash + 1);
    if(name.empty())
        return systemError(operation, name, ENOENT);
    // "/name" would start at the file system's root, outside this one.
    if(folder.empty())
        return systemError(operation, name, EXDEV);
    if(parent.base.empty() || parent.base == "." || parent.base == "..")
        return systemError(operation, name, EINVAL);
    parent.fd = openBeneath(rootFd, rootPath, folder, O_PATH | O_DIRECTORY, 0);
    if(parent.fd < 0)
        return systemError(operation, name, errno);
    return std::nullopt;
}

Expected<FileHandle> openFile(int rootFd, const std::string& rootPath, const std::string& name, uint64_t flags,
                              unsigned mode)
{
    if(name.empty())
        return systemError("open", name, ENOENT);
    int fd = openBeneath(rootFd, rootPath, name, flags, mode);
    if(fd < 0)
        return systemError((flags & O_CREAT) ? "create" : "open", name, errno);
    return FileHandle(fd, name);
}

} // namespace

Expected<RootDir> RootDir::open(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if(fd < 0)
        return systemError("open", path, errno);
    RootDir root;
    root.m_handle = fd;
    root.m_path = path;
    return root;
}

void RootDir::close()
{
    if(isOpen())
        ::close(descriptorOf(m_handle));
    m_handle = s_noHandle;
}

// O_NONBLOCK keeps a named pipe planted in the root from stalling the open; the caller's
// status check then refuses anything that is not a regular file.
Expected<FileHandle> RootDir::openRead(const std::string& name) const
{
    return openFile(descriptorOf(m_handle), m_path, name, O_RDONLY | O_NONBLOCK, 0);
}

Expected<FileHandle> RootDir::openReadNoFollow(const std::string& name) const
{
    return openFile(descriptorOf(m_handle), m_path, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
}

Expected<FileHandle> RootDir::createExclusive(const std::string& name, unsigned mode) const
{
    return openFile(descriptorOf(m_handle), m_path, name, O_WRONLY | O_CREAT | O_EXCL, mode);
}

Expected<FileStatus> RootDir::statNoFollow(const std::string& name) const
{
    Parent parent;
    if(Status error = openParent(descriptorOf(m_handle), m_path, name, "lstat", parent))
        return *error;
    struct stat st = {};
    if(::fstatat(parent.fd, parent.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError("lstat", name, errno);
    return statusFrom(st, m_path + "/" + name);
}

Status RootDir::rename(const std::string& from, const std::string& to) const
{
    Parent source, target;
    if(Status error = openParent(descriptorOf(m_handle), m_path, from, "rename", source))
        return *error;
    if(Status error = openParent(descriptorOf(m_handle), m_path, to, "rename", target))
        return *error;
    if(::renameat(source.fd, source.base.c_str(), target.fd, target.base.c_str()) != 0)
        return systemError("rename", from + " " + to, errno);
    return std::nullopt;
}

Status RootDir::remove(const std::string& name) const
{
    Parent parent;
    if(Status error = openParent(descriptorOf(m_handle), m_path, name, "remove", parent))
        return *error;
    if(::unlinkat(parent.fd, parent.base.c_str(), 0) == 0)
        return std::nullopt;
    if(errno == EISDIR && ::unlinkat(parent.fd, parent.base.c_str(), AT_REMOVEDIR) == 0)
        return std::nullopt;
    return systemError("remove", name, errno);
}

Status RootDir::makeDirectory(const std::string& name, unsigned mode) const
{
    Parent parent;
    if(Status error = openParent(descriptorOf(m_handle), m_path, name, "mkdir", parent))
        return *error;
    if(::mkdirat(parent.fd, parent.base.c_str(), mode) != 0)
        return systemError("mkdir", name, errno);
    return std::nullopt;
}

Expected<std::vector<std::string>> RootDir::list(const std::string& name) const
{
    int fd = openBeneath(descriptorOf(m_handle), m_path, name, O_RDONLY | O_DIRECTORY, 0);
    if(fd < 0)
        return systemError("open", name, errno);
    DIR* dir = ::fdopendir(fd);
    if(!dir) {
        int code = errno;
        ::close(fd);
        return systemError("readdir", name, code);
    }
    std::vector<std::string> names;
    errno = 0;
    while(struct dirent* entry = ::readdir(dir)) {
        std::string entryName = entry->d_name;
        if(entryName != "." && entryName != "..")
            names.push_back(std::move(entryName));
    }
    int code = errno;
    ::closedir(dir);
    if(code != 0)
        return systemError("readdir", name, code);
    return names;
}

} // namespace launcher::platform
