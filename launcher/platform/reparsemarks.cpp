/*
 * Keeps a process-wide set of marked paths, guarded by one mutex so threads may mark, ask and
 * clear at once. Paths are compared as text after trailing slashes are dropped, so "/a/" matches
 * "/a".
 */
#include <launcher/platform/platform.h>
#include <launcher/platform/reparsemarks.h>

#include <mutex>
#include <set>

namespace launcher::platform {
namespace {

std::mutex g_marksMutex;
std::set<std::string> g_reparseMarks;

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" does not become empty.
    while(path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool isMarkedReparsePoint(const std::string& path)
{
    if(path.empty())
        return false;
    std::lock_guard lock(g_marksMutex);
    return g_reparseMarks.count(withoutTrailingSlashes(path)) != 0;
}

void markReparsePoint(const std::string& path)
{
    std::lock_guard lock(g_marksMutex);
    g_reparseMarks.insert(withoutTrailingSlashes(path));
}

void clearReparseMarks()
{
    std::lock_guard lock(g_marksMutex);
    g_reparseMarks.clear();
}

} // namespace launcher::platform
