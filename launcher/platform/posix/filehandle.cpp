/*
 * Carries out an open file's operations with one system call each on the descriptor held in
 * m_handle, reporting failures under m_name. Interrupted reads and writes are repeated, and close
 * empties the handle.
 */
#include <launcher/platform/platform.h>
#include <launcher/platform/posix/internal.h>

#include <sys/stat.h>
#include <unistd.h>

namespace launcher::platform {

Status FileHandle::setMode(unsigned mode)
{
    if(::fchmod(descriptorOf(m_handle), static_cast<mode_t>(mode)) != 0)
        return systemError("chmod", m_name, errno);
    return std::nullopt;
}

Expected<FileStatus> FileHandle::status() const
{
    // Asks the descriptor, not the path, so a rename or swap on disk cannot change which file is
    // judged.
    struct stat st = {};
    if(::fstat(descriptorOf(m_handle), &st) != 0)
        return systemError("stat", m_name, errno);
    return statusFrom(st, std::string());
}

Expected<size_t> FileHandle::read(char* data, size_t size)
{
    for(;;) {
        ssize_t n = ::read(descriptorOf(m_handle), data, size);
        // Zero means end of file, and a count below size is a normal result.
        if(n >= 0)
            return static_cast<size_t>(n);
        if(errno != EINTR)
            return systemError("read", m_name, errno);
    }
}

Status FileHandle::write(const char* data, size_t size)
{
    while(size > 0) {
        ssize_t n = ::write(descriptorOf(m_handle), data, size);
        if(n < 0) {
            if(errno == EINTR)
                continue;
            return systemError("write", m_name, errno);
        }
        // The system may take only part: of 10 bytes with 4 written, the next pass sends the
        // remaining 6.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return std::nullopt;
}

Status FileHandle::sync()
{
    if(::fsync(descriptorOf(m_handle)) != 0)
        return systemError("sync", m_name, errno);
    return std::nullopt;
}

Status FileHandle::close()
{
    if(!isOpen())
        return std::nullopt;
    int fd = descriptorOf(m_handle);
    // Cleared before the call, so a second close returns at once and cannot hit a reused number.
    m_handle = s_noHandle;
    // The descriptor is gone even when close reports an error, so it is never retried.
    if(::close(fd) != 0 && errno != EINTR)
        return systemError("close", m_name, errno);
    return std::nullopt;
}

} // namespace launcher::platform
