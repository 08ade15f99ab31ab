/*
 * Holds process-wide test overrides and answers the platform code that asks for them. Marks, the
 * hook and the suffix share one mutex, while the forced numbers are atomics in which a negative
 * value means nothing is forced. Settings last until they are replaced or reset, so one test's
 * values carry into the next.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/process.h>
#include <launcher/platform/testhooks.h>

#include <atomic>
#include <mutex>
#include <set>

namespace launcher::platform {
namespace {

std::mutex g_hooksMutex;
std::set<std::string> g_reparseMarks;
std::function<void(const std::string&)> g_rootOpenHook;
std::atomic<bool> g_hasRootOpenHook{false};
std::string g_mutexSuffix;
std::atomic<int> g_forcedProbe{-1};
std::atomic<int64_t> g_forcedFreeSpace{-1};

std::string withoutTrailingSlashes(std::string path)
{
    while(path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isMarkedReparsePoint(const std::string& path)
{
    if(path.empty())
        return false;
    std::lock_guard lock(g_hooksMutex);
    return g_reparseMarks.count(withoutTrailingSlashes(path)) != 0;
}

} // namespace

FileStatus reportedStatus(FileStatus status, const std::string& path)
{
    // A mark can only turn the flag on; a reparse point found by the system stays one.
    status.isReparse = status.isReparse || isMarkedReparsePoint(path);
    return status;
}

void markReparsePoint(const std::string& path)
{
    std::lock_guard lock(g_hooksMutex);
    g_reparseMarks.insert(withoutTrailingSlashes(path));
}

void clearReparseMarks()
{
    std::lock_guard lock(g_hooksMutex);
    g_reparseMarks.clear();
}

void setRootOpenHook(std::function<void(const std::string& path)> hook)
{
    std::lock_guard lock(g_hooksMutex);
    // Flag and hook change under one lock, so a reader that sees the new flag waits at the mutex
    // until the hook is stored.
    g_hasRootOpenHook.store(static_cast<bool>(hook));
    g_rootOpenHook = std::move(hook);
}

void reachedBeneathRoot(const std::string& path)
{
    // Without a hook, this costs one atomic load and no lock.
    if(!g_hasRootOpenHook.load())
        return;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(g_hooksMutex);
        // The copy keeps the hook alive through the call even if another thread replaces it. It
        // can be empty when the hook was cleared after the flag was read.
        hook = g_rootOpenHook;
    }
    // Called unlocked: the hook may mark entries itself.
    if(hook)
        hook(path);
}

std::optional<MutexProbe> forcedMutexProbe()
{
    int forced = g_forcedProbe.load();
    return forced < 0 ? std::nullopt : std::optional<MutexProbe>(static_cast<MutexProbe>(forced));
}

void forceMutexProbe(MutexProbe outcome)
{
    g_forcedProbe.store(static_cast<int>(outcome));
}

void resetMutexProbe()
{
    g_forcedProbe.store(-1);
}

std::string namedMutexSuffix()
{
    std::lock_guard lock(g_hooksMutex);
    return g_mutexSuffix;
}

void setNamedMutexSuffix(const std::string& value)
{
    std::lock_guard lock(g_hooksMutex);
    g_mutexSuffix = value;
}

std::optional<int64_t> forcedDiskFreeSpace()
{
    int64_t forced = g_forcedFreeSpace.load();
    // Zero is a valid forced answer, a full disk; -1 gives none.
    return forced < 0 ? std::nullopt : std::optional<int64_t>(forced);
}

void forceDiskFreeSpace(int64_t bytes)
{
    g_forcedFreeSpace.store(bytes);
}

void resetDiskFreeSpace()
{
    g_forcedFreeSpace.store(-1);
}

} // namespace launcher::platform
