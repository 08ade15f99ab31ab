#include <launcher/platform/backend.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>

namespace launcher::platform {

// Opening the mutex neither waits nor takes it: the handle only proves that a holder exists.
MutexProbe systemMutexProbe(const std::string& name)
{
    auto wide = toWide(name);
    if(!wide)
        return MutexProbe::Unverified;
    HANDLE handle = winapi::OpenMutexW(SYNCHRONIZE, FALSE, wide->c_str());
    if(handle) {
        ::CloseHandle(handle);
        return MutexProbe::Held;
    }
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? MutexProbe::NotFound : MutexProbe::Unverified;
}

} // namespace launcher::platform
