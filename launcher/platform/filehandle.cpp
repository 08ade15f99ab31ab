/*
 * Passes a native handle from one object to another and reads files in bounded pieces. A
 * moved-from object is left with s_noHandle, so two objects never own the same handle.
 */
#include <launcher/platform/filehandle.h>

#include <algorithm>

// The parts of an open file that every system shares.
namespace launcher::platform {

FileHandle::FileHandle(FileHandle&& other) noexcept : m_handle(other.m_handle), m_name(std::move(other.m_name))
{
    other.m_handle = s_noHandle;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if(this != &other) {
        close();
        m_handle = other.m_handle;
        m_name = std::move(other.m_name);
        other.m_handle = s_noHandle;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

Expected<std::string> FileHandle::readUpTo(size_t limit)
{
    std::string bytes;
    char buffer[65536];
    while(bytes.size() < limit) {
        // Capped by what limit leaves: for 70000, a full first read of 65536 is followed by a
        // request for 4464.
        size_t want = std::min(sizeof buffer, limit - bytes.size());
        auto count = read(buffer, want);
        if(!count)
            return count.error();
        if(*count == 0)
            break;
        bytes.append(buffer, *count);
    }
    return bytes;
}

} // namespace launcher::platform
