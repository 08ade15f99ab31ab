/*
 * Tells whether a named mutex exists by trying to open it. The outcome can be forced and a suffix
 * added to the name, both for the whole process; a forced outcome wins before the name is even
 * converted.
 */
#include <launcher/platform/windows/internal.h>

#include <atomic>
#include <mutex>

namespace launcher::platform {
namespace {

std::atomic<int> g_forcedProbe{-1};
std::mutex g_suffixMutex;
std::string g_suffix;

std::string suffix()
{
    // The copy is made under the lock, so a concurrent setNamedMutexSuffix cannot change the
    // string midway.
    std::lock_guard lock(g_suffixMutex);
    return g_suffix;
}

} // namespace

// Opening the mutex neither waits nor takes it: the handle only proves that a holder exists.
MutexProbe probeNamedMutex(const std::string& name)
{
    int forced = g_forcedProbe.load();
    if(forced >= 0)
        return static_cast<MutexProbe>(forced);
    auto wide = toWide(name + suffix());
    if(!wide)
        return MutexProbe::Unverified;
    HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, wide->c_str());
    if(handle) {
        ::CloseHandle(handle);
        return MutexProbe::Held;
    }
    // Just the not-found error proves absence; any other, such as access denied, leaves the
    // question open.
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? MutexProbe::NotFound : MutexProbe::Unverified;
}

void forceMutexProbe(MutexProbe outcome)
{
    g_forcedProbe.store(static_cast<int>(outcome));
}

void resetMutexProbe()
{
    g_forcedProbe.store(-1);
}

void setNamedMutexSuffix(const std::string& value)
{
    std::lock_guard lock(g_suffixMutex);
    g_suffix = value;
}

} // namespace launcher::platform
