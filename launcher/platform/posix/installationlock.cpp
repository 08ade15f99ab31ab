/*
 * Guards an installation by holding an exclusive flock on its launcher.lock file. lockRoot opens
 * the file, judges what it really opened, and only then locks it; the returned descriptor is the
 * lock, until closeLock gives it up.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/posix/internal.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher::platform {
namespace {

// Called once a regular file is ruled out; a folder is caught earlier through EISDIR.
const char* kindOf(mode_t mode)
{
    if(S_ISFIFO(mode))
        return "named pipe";
    if(S_ISSOCK(mode))
        return "socket";
    if(S_ISCHR(mode) || S_ISBLK(mode))
        return "device";
    return "special file";
}

} // namespace

Expected<NativeHandle> lockRoot(const std::string& root)
{
    const std::string path = root + "/launcher.lock";
    const Error busy = fail("another launcher/client is using this installation");
    const Error reparse = fail("installation lock must not be a reparse point");
    // O_NOFOLLOW turns a link into ELOOP. O_CLOEXEC keeps the lock from other programs, so passing
    // it to the client takes a deliberate step.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if(fd < 0) {
        // Saved because lstat below may change errno.
        int code = errno;
        if(code == ELOOP)
            return reparse;
        if(code == EISDIR)
            return lockOfWrongKind("folder");
        // A socket cannot be opened at all, and a device without its hardware neither.
        struct stat st = {};
        if(code == ENXIO && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return lockOfWrongKind(kindOf(st.st_mode));
        // Another launcher never makes the open fail here; a folder that refuses writes does.
        if(refusedWrite("create", code))
            return Error{std::string("installation folder cannot be written: ") + std::strerror(code),
                         Condition::ReadOnly};
        return busy;
    }
    struct stat st = {};
    if(::fstat(fd, &st) != 0 || statusFrom(st, path).isReparse) {
        ::close(fd);
        return reparse;
    }
    if(!S_ISREG(st.st_mode)) {
        ::close(fd);
        return lockOfWrongKind(kindOf(st.st_mode));
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if(::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return busy;
    }
    return fd;
}

void closeLock(NativeHandle lock)
{
    // A client that inherited a copy of the descriptor still holds the lock after this.
    if(lock != s_noHandle)
        ::close(descriptorOf(lock));
}

} // namespace launcher::platform
