#include <launcher/platform/platform.h>
#include <launcher/platform/posix/internal.h>

#include <sys/stat.h>
#include <unistd.h>

namespace launcher::platform {

Status FileHandle::setMode(unsigned mode)
{
    if(::fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        return systemError("chmod", m_name, errno);
    return std::nullopt;
}

Expected<FileStatus> FileHandle::status() const
{
    struct stat st = {};
    if(::fstat(m_fd, &st) != 0)
        return systemError("stat", m_name, errno);
    return statusFrom(st, std::string());
}

Expected<size_t> FileHandle::read(char* data, size_t size)
{
    for(;;) {
        ssize_t n = ::read(m_fd, data, size);
        if(n >= 0)
            return static_cast<size_t>(n);
        if(errno != EINTR)
            return systemError("read", m_name, errno);
    }
}

Status FileHandle::write(const char* data, size_t size)
{
    while(size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if(n < 0) {
            if(errno == EINTR)
                continue;
            return systemError("write", m_name, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return std::nullopt;
}

Status FileHandle::sync()
{
    if(::fsync(m_fd) != 0)
        return systemError("sync", m_name, errno);
    return std::nullopt;
}

Status FileHandle::close()
{
    if(m_fd < 0)
        return std::nullopt;
    int fd = m_fd;
    m_fd = -1;
    // The descriptor is gone even when close reports an error, so it is never retried.
    if(::close(fd) != 0 && errno != EINTR)
        return systemError("close", m_name, errno);
    return std::nullopt;
}

} // namespace launcher::platform
