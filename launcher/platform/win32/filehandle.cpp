/*
 * Carries out FileHandle's operations on a Win32 handle, turning failed calls into errors that
 * name the file by m_name. Reads may return less than asked, while writes go on until all bytes
 * are taken.
 */
#include <launcher/platform/win32/internal.h>

#include <algorithm>

namespace launcher::platform {

Status FileHandle::setMode(unsigned mode)
{
    // Execution needs no right of its own here; only a private mode narrows who may open the file.
    if(!privateMode(mode))
        return std::nullopt;
    PrivateSecurity security;
    return security.applyTo(toHandle(m_handle), m_name);
}

Expected<FileStatus> FileHandle::status() const
{
    return statusOfHandle(toHandle(m_handle), m_name, std::string());
}

Expected<size_t> FileHandle::read(char* data, size_t size)
{
    DWORD got = 0;
    // Capped at 1 GiB before narrowing, since a size of 4 GiB would become 0 as a DWORD. A caller
    // wanting more must read again.
    DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if(::ReadFile(toHandle(m_handle), data, want, &got, nullptr))
        return static_cast<size_t>(got);
    DWORD code = ::GetLastError();
    // A pipe whose writer has closed is the end of the data, reported as 0 bytes like the end of a
    // file.
    if(code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
        return size_t(0);
    return windowsError("read", m_name, code);
}

Status FileHandle::write(const char* data, size_t size)
{
    while(size > 0) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        if(!::WriteFile(toHandle(m_handle), data, want, &put, nullptr))
            return windowsError("write", m_name, ::GetLastError());
        // Moves past the bytes taken, so a partial write resumes where it stopped.
        data += put;
        size -= put;
    }
    return std::nullopt;
}

Status FileHandle::sync()
{
    if(!::FlushFileBuffers(toHandle(m_handle)))
        return windowsError("sync", m_name, ::GetLastError());
    return std::nullopt;
}

Status FileHandle::close()
{
    if(!isOpen())
        return std::nullopt;
    HANDLE handle = toHandle(m_handle);
    // Cleared before the call, so even after a failed close a second one does nothing.
    m_handle = s_noHandle;
    if(!::CloseHandle(handle))
        return windowsError("close", m_name, ::GetLastError());
    return std::nullopt;
}

} // namespace launcher::platform
