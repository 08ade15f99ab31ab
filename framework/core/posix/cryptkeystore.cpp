// The key file through POSIX calls: links are never followed, and a new key is placed with a
// hard link, which never replaces a file already there.
#include <framework/core/cryptkeystore.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <framework/stdext/format.h>

namespace {

bool writeAll(int fd, const uint8* data, std::size_t size)
{
    while(size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if(written < 0 && errno == EINTR)
            continue;
        if(written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

CryptKeyStore::ReadResult CryptKeyStore::read(const std::string& path, Key& key, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if(fd < 0) {
        if(errno == ENOENT)
            return ReadResult::Missing;
        error = stdext::format("unable to open key file '%s': %s", path, std::strerror(errno));
        return ReadResult::Failed;
    }
    // One byte more than a key, so that a longer file is seen as damaged.
    uint8 buffer[s_keySize + 1];
    std::size_t total = 0;
    while(total < sizeof(buffer)) {
        const ssize_t got = ::read(fd, buffer + total, sizeof(buffer) - total);
        if(got < 0 && errno == EINTR)
            continue;
        if(got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return takeKey(buffer, sizeof(buffer), total, key, path, error);
}

bool CryptKeyStore::create(const std::string& path, std::string& error)
{
    Key key;
    if(!newKey(key, error))
        return false;
    // Written completely under a temporary name, then linked into place: readers never see
    // a partial key, and a key another process put there first is never replaced.
    const std::string temporary = stdext::format("%s.%d.tmp", path, static_cast<int>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if(fd < 0) {
        error = stdext::format("unable to create key file '%s': %s", path, std::strerror(errno));
        OPENSSL_cleanse(key.data(), key.size());
        return false;
    }
    const bool written = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    const int writeErrno = errno;
    ::close(fd);
    bool placed = false;
    if(!written)
        error = stdext::format("unable to write key file '%s': %s", path, std::strerror(writeErrno));
    else if(::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST)
        placed = true;
    else
        error = stdext::format("unable to create key file '%s': %s", path, std::strerror(errno));
    ::unlink(temporary.c_str());
    return placed;
}
