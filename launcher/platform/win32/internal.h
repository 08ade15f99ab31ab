#pragma once

#include <launcher/error.h>
#include <launcher/platform/platform.h>

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace launcher::platform {

// UTF-8 inside, UTF-16 at the system calls, by the launcher's one conversion (launcher/utf16.h).
Expected<std::wstring> toWide(const std::string& text);
std::string fromWide(const std::wstring& text);

// A path in the system's form: "\" between elements and, for an absolute path, the long-path
// prefix (longForm) so that no length limit of the old interfaces applies. A path that the
// Windows file system cannot hold (a device name, an element ending in "." or " ", a colon
// after the drive, a character it reserves) is refused before anything touches the disk.
Expected<std::wstring> widePath(const std::string& path, bool longForm = true);
// The system's path in the launcher's inside form ("/" between elements, no long-path prefix).
std::string internalFromWide(const std::wstring& path);

// The system's text for an error code, without its final line break.
std::string systemText(DWORD code);
// A system failure as "<operation> <name>: <reason>", with the condition callers branch on.
Error windowsError(const std::string& operation, const std::string& name, DWORD code);

// A handle as the seam carries it, and back; INVALID_HANDLE_VALUE is s_noHandle.
inline NativeHandle toNative(HANDLE handle)
{
    return reinterpret_cast<NativeHandle>(handle);
}
inline HANDLE toHandle(NativeHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The status of an open file, as reported for path; name names it in errors.
Expected<FileStatus> statusOfHandle(HANDLE handle, const std::string& name, const std::string& path);
// Opens the path itself (a link is not followed) for reading its attributes.
HANDLE openAttributes(const std::wstring& path);

// Security attributes that give the current user alone access to a new file or folder: the
// system's form of mode 0600 and 0700.
class PrivateSecurity
{
public:
    PrivateSecurity();
    ~PrivateSecurity();
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    // Null when the descriptor could not be made; the caller then fails rather than widen access.
    SECURITY_ATTRIBUTES* attributes() { return m_ready ? &m_attributes : nullptr; }
    // Applies the same access to an open file.
    Status applyTo(HANDLE handle, const std::string& name);

private:
    bool m_ready = false;
    std::vector<unsigned char> m_user;
    std::vector<unsigned char> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
};

// Whether a mode keeps group and others out, so the file is the user's alone.
inline bool privateMode(unsigned mode)
{
    return (mode & 077) == 0;
}

} // namespace launcher::platform
