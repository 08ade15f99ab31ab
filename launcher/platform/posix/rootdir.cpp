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

// The names in the folder open as fd, which this takes over.
Expected<std::vector<std::string>> readNames(int fd, const std::string& name)
{
    DIR* dir = ::fdopendir(fd);
    if(!dir) {
        int code = errno;
        if(fd >= 0)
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

// Removes a folder tree by descriptor, depth first without recursion. Only the folder being
// emptied is open: going back up reopens its parent through "..", which must be the very folder
// that was left (same device and inode), so a folder moved meanwhile cannot lead the walk
// elsewhere. Entries are removed relative to the open folder, and a link is never followed.
class TreeRemoval
{
public:
    TreeRemoval(int parentFd, const std::string& rootPath, const std::string& name)
        : m_parent(parentFd), m_rootPath(rootPath), m_name(name)
    {}
    TreeRemoval(const TreeRemoval&) = delete;
    TreeRemoval& operator=(const TreeRemoval&) = delete;
    ~TreeRemoval() { closeCurrent(); }

    Status run(const std::string& base)
    {
        enter(m_parent, base, m_name);
        while(!m_levels.empty()) {
            Level& level = m_levels.back();
            if(level.entries.empty()) {
                if(Status error = leave())
                    return error;
                continue;
            }
            std::string entry = std::move(level.entries.back());
            level.entries.pop_back();
            removeEntry(entry);
        }
        return m_firstError;
    }

private:
    struct Level
    {
        dev_t device = 0;
        ino_t inode = 0;
        // Its name in the folder above, and its path beneath the root.
        std::string name;
        std::string path;
        std::vector<std::string> entries;
    };

    void note(Error error)
    {
        if(!m_firstError)
            m_firstError = std::move(error);
    }

    void closeCurrent()
    {
        if(m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void removeEntry(const std::string& entry)
    {
        if(::unlinkat(m_fd, entry.c_str(), 0) == 0 || errno == ENOENT)
            return;
        if(errno != EISDIR) {
            note(systemError("remove", m_levels.back().path + "/" + entry, errno));
            return;
        }
        enter(m_fd, entry, m_levels.back().path + "/" + entry);
    }

    // Opens the folder entry of the folder dirFd and makes it the one being emptied.
    void enter(int dirFd, const std::string& entry, const std::string& path)
    {
        reachedBeneathRoot(m_rootPath + "/" + path);
        int fd = ::openat(dirFd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if(fd < 0) {
            int code = errno;
            // No longer a folder (a link put in its place): removed as what it is now.
            if(code == ELOOP || code == ENOTDIR) {
                if(::unlinkat(dirFd, entry.c_str(), 0) != 0 && errno != ENOENT)
                    note(systemError("remove", path, errno));
            } else if(code != ENOENT) {
                note(systemError("open", path, code));
            }
            return;
        }
        struct stat st = {};
        if(::fstat(fd, &st) != 0) {
            note(systemError("stat", path, errno));
            ::close(fd);
            return;
        }
        auto names = readNames(::fcntl(fd, F_DUPFD_CLOEXEC, 0), path);
        if(!names) {
            note(names.error());
            ::close(fd);
            return;
        }
        closeCurrent();
        m_fd = fd;
        m_levels.push_back(Level{st.st_dev, st.st_ino, entry, path, std::move(*names)});
    }

    // The emptied folder is removed from the one above, which becomes the one being emptied.
    Status leave()
    {
        Level done = std::move(m_levels.back());
        m_levels.pop_back();
        int above = m_parent;
        if(!m_levels.empty()) {
            above = ::openat(m_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st = {};
            const Level& expected = m_levels.back();
            if(above < 0 || ::fstat(above, &st) != 0 || st.st_dev != expected.device || st.st_ino != expected.inode) {
                if(above >= 0)
                    ::close(above);
                closeCurrent();
                m_levels.clear();
                return fail("folder moved during its removal: " + expected.path);
            }
        }
        closeCurrent();
        if(above != m_parent)
            m_fd = above;
        if(::unlinkat(above, done.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return std::nullopt;
        int code = errno;
        // A link put in the folder's place goes as a link.
        if(code == ENOTDIR && ::unlinkat(above, done.name.c_str(), 0) == 0)
            return std::nullopt;
        note(systemError("remove", done.path, code));
        return std::nullopt;
    }

    int m_parent;
    int m_fd = -1;
    const std::string& m_rootPath;
    const std::string& m_name;
    std::vector<Level> m_levels;
    Status m_firstError;
};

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
    return readNames(fd, name);
}

Status RootDir::removeTree(const std::string& name) const
{
    Parent parent;
    if(Status error = openParent(descriptorOf(m_handle), m_path, name, "remove", parent))
        return *error;
    // A file or a link goes at once; unlink never follows a link.
    if(::unlinkat(parent.fd, parent.base.c_str(), 0) == 0)
        return std::nullopt;
    if(errno != EISDIR)
        return systemError("remove", name, errno);
    return TreeRemoval(parent.fd, m_path, name).run(parent.base);
}

} // namespace launcher::platform
