#include <launcher/platform/backend.h>
#include <launcher/platform/win32/internal.h>

namespace launcher::platform {

// The lock is the open file itself: no sharing, so no other opener gets it while this handle or
// an inherited duplicate lives.
Expected<NativeHandle> lockRoot(const std::string& root)
{
    const std::string path = root + "/launcher.lock";
    const Error busy = fail("another launcher/client is using this installation");
    const Error reparse = fail("installation lock must not be a reparse point");
    auto wide = widePath(path);
    if(!wide)
        return wide.error();
    PrivateSecurity security;
    HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, 0, security.attributes(), OPEN_ALWAYS,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL, nullptr);
    if(handle == INVALID_HANDLE_VALUE) {
        DWORD code = ::GetLastError();
        if(code == ERROR_WRITE_PROTECT || code == ERROR_ACCESS_DENIED) {
            // A link to a folder cannot be opened as a file either.
            auto status = statPath(path);
            if(status && status->isReparse)
                return reparse;
            if(status && status->isDirectory)
                return lockOfWrongKind("folder");
            return Error{"installation folder cannot be written: " + systemText(code), Condition::ReadOnly};
        }
        return busy;
    }
    auto status = statusOfHandle(handle, path, path);
    if(!status || status->isReparse) {
        ::CloseHandle(handle);
        return reparse;
    }
    if(!status->isRegular) {
        ::CloseHandle(handle);
        return lockOfWrongKind(status->isDirectory ? "folder" : "special file");
    }
    return toNative(handle);
}

void closeLock(NativeHandle lock)
{
    if(lock != s_noHandle)
        ::CloseHandle(toHandle(lock));
}

} // namespace launcher::platform
