/*
 * Reads, writes and locates shortcut files. safeShortcutPath checks the path and its folders, and
 * shortcutLocation builds on it to report the file's present status. writeShortcut creates a
 * staged link beside the destination, reads it back with readShortcut, checks the destination
 * again and then moves the staged file into place. Forced results and a stage hook, shared behind
 * one mutex, let a caller make chosen steps fail or act between staging and activation.
 */
#include <launcher/core.h>
#include <launcher/shortcuts.h>
#include <launcher/textcodec.h>
#include <launcher/utf16.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/shortcutfiles.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>

namespace launcher {
namespace {

// Guards both g_forced and g_stageHook.
std::mutex g_hooksMutex;
std::map<std::string, uint32_t> g_forced;
std::function<void(std::string_view)> g_stageHook;

// Gives 0 for an operation with no forced result, which shortcutHRESULT takes as success.
uint32_t forced(const std::string& operation)
{
    std::lock_guard lock(g_hooksMutex);
    auto found = g_forced.find(operation);
    return found == g_forced.end() ? 0 : found->second;
}

// A path without a slash, and "/" itself, come back unchanged. The walk in safeShortcutPath relies
// on this to end: "C:/a" gives "C:", which then gives "C:" again.
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool boundedRegular(const platform::FileStatus& status)
{
    return status.isRegular && !shortcutReparse(status) && status.size <= shortcutFileLimit;
}

Error unboundedShortcut()
{
    return fail("shortcut must be a bounded regular file without reparse attributes");
}

// The staged link; removed however the write ends (gone anyway after its move).
struct StagedFile
{
    // Empty means there is nothing to remove.
    std::string path;
    ~StagedFile()
    {
        if(!path.empty())
            platform::removePath(path);
    }
};

// The file is staged in the shortcut's own folder, so activation is a move within that folder. The
// .lnk ending is needed because readShortcut refuses other names. The lock protects the shared
// generator.
std::string stagedName(const std::string& folder)
{
    static std::mutex mutex;
    static std::mt19937_64 random(std::random_device{}());
    std::lock_guard lock(mutex);
    return folder + "/.zorvane-shortcut-" + std::to_string(random() % 1000000000000ull) + ".lnk";
}

// Two absent files count as the same; one absent and one present do not. Identity is device and
// inode, so a change of content within the same file is not seen.
bool sameFile(const std::optional<platform::FileStatus>& a, const std::optional<platform::FileStatus>& b)
{
    if(!a || !b)
        return !a && !b;
    return a->device == b->device && a->inode == b->inode;
}

} // namespace

Status shortcutHRESULT(std::string_view name, uint32_t hr)
{
    // The top bit marks failure: 0x80070005 is negative as a signed number and gives an error
    // ending in "80070005)", while 0 and 1 pass.
    if(static_cast<int32_t>(hr) >= 0)
        return std::nullopt;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hr));
    return fail("shortcut " + std::string(name) + " failed (HRESULT " + digits + ")");
}

bool shortcutReparse(const platform::FileStatus& status)
{
    return status.isSymlink || status.isReparse;
}

// Succeeds for a shortcut that does not exist yet, and for missing folders above it, since
// shortcutLocation may create them. What does exist must be plain folders and a bounded regular
// file.
Status safeShortcutPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // The dot must come after the last slash, so "/a.lnk/b" is refused; ".LNK" is accepted.
    bool lnk = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
               asciiLower(path.substr(dot)) == ".lnk";
    if(!platform::isAbsolutePath(path) || !lnk || path.find('\0') != std::string::npos)
        return fail("shortcut path must be an absolute .lnk path");

    if(Status error = platform::reachVolume(path))
        return error;
    std::string clean = platform::cleanSystemPath(path);
    // Checks every folder from the parent up to the root, because a link at any level would lead
    // the path elsewhere.
    for(std::string folder = folderOf(clean);; folder = folderOf(folder)) {
        auto status = platform::statPath(folder);
        if(!status && !status.error().notFound())
            return status.error();
        if(status && (!status->isDirectory || shortcutReparse(*status)))
            return fail("shortcut directory must not be a reparse point");
        if(folderOf(folder) == folder || platform::isFileSystemRoot(folder))
            break;
    }
    auto status = platform::statPath(path);
    if(!status)
        return status.error().notFound() ? Status() : Status(status.error());
    if(!boundedRegular(*status))
        return unboundedShortcut();
    return std::nullopt;
}

// create decides what absence means: an empty optional when true, a not-found error when false.
// With create the folder is prepared as well, but only after the path has passed its checks.
Expected<std::optional<platform::FileStatus>> shortcutLocation(const std::string& path, bool create)
{
    if(Status error = safeShortcutPath(path))
        return *error;
    if(create)
        if(Status error = prepareRoot(folderOf(platform::cleanSystemPath(path))))
            return *error;
    auto status = platform::statPath(path);
    if(!status) {
        if(create && status.error().notFound())
            return std::optional<platform::FileStatus>();
        return status.error();
    }
    if(!boundedRegular(*status))
        return unboundedShortcut();
    return std::optional<platform::FileStatus>(*status);
}

Expected<shortcutInfo> readShortcut(const std::string& path)
{
    auto location = shortcutLocation(path, false);
    if(!location)
        return location.error();
    // Held open for the whole read, so the file read is the file checked.
    auto file = platform::openPathNoFollow(path);
    if(!file)
        return file.error();
    auto status = file->status();
    // Repeats the checks on the open file, as the path may have come to name something else since
    // shortcutLocation looked.
    if(!status || status->isDirectory || shortcutReparse(*status) || !status->isRegular ||
       status->size > shortcutFileLimit)
        return fail("shortcut file changed or became a reparse point");
    if(Status error = shortcutHRESULT("load", forced("load")))
        return *error;
    return platform::loadShellLink(*file, path);
}

// The destination is untouched until the last move, so an earlier failure leaves an existing
// shortcut as it was.
Status writeShortcut(const std::string& path, const shortcutInfo& info)
{
    if(!platform::isAbsolutePath(info.Target))
        return fail("shortcut target must be absolute");
    for(const std::string* text :
        {&info.Target, &info.Arguments, &info.WorkingDirectory, &info.Icon, &info.Description}) {
        // A zero unit is refused because decoding cuts texts there, and the field would not come
        // back whole.
        auto units = utf8ToUtf16(*text);
        if(!units || units->size() > shortcutFieldUnits || units->find(u'\0') != std::u16string::npos)
            return fail("invalid shortcut field");
    }
    auto before = shortcutLocation(path, true);
    if(!before)
        return before.error();

    StagedFile staged{stagedName(folderOf(platform::cleanSystemPath(path)))};
    auto created = platform::createPathExclusive(staged.path, 0600);
    if(!created) {
        // Nothing was created here, so a file already bearing that name must not be removed by the
        // destructor.
        staged.path.clear();
        return created.error();
    }
    if(Status error = created->close())
        return error;
    if(Status error = shortcutHRESULT("save staged file", forced("save staged file")))
        return error;
    if(Status error = platform::saveShellLink(staged.path, ShellLink{info, 1}))
        return error;
    auto check = readShortcut(staged.path);
    if(!check)
        return check.error();
    // Compares every field of the info read back, so a loss in saving is found before the old
    // shortcut is replaced.
    if(*check != info)
        return fail("staged shortcut did not preserve its fields");
    if(Status error = platform::flushPath(staged.path))
        return error;

    // The hook runs before the second look at the destination, so a change it makes there can
    // still be noticed.
    shortcutStage("staged");
    auto after = shortcutLocation(path, true);
    if(!after)
        return after.error();
    if(!sameFile(*before, *after))
        return fail("shortcut changed before activation");
    // An existing shortcut is replaced; a new one is moved to a name that was free when last
    // checked.
    Status moved =
        *before ? platform::replacePath(staged.path, path) : platform::movePathWriteThrough(staged.path, path);
    if(moved) {
        // The condition stays: a shortcut held open by another program is still in use.
        moved->text = "shortcut atomic activation failed: " + moved->text;
        return moved;
    }
    return std::nullopt;
}

Expected<ShortcutFolders> shortcutDirectories()
{
    std::string paths[2];
    // The order matters: the first path becomes the first member of ShortcutFolders, the second
    // the other.
    const platform::KnownFolder folders[2] = {platform::KnownFolder::Desktop, platform::KnownFolder::Programs};
    for(size_t i = 0; i < 2; ++i) {
        platform::KnownFolderPath found = platform::knownFolder(folders[i]);
        // A forced failure overrides the real lookup, even one that succeeded.
        if(uint32_t hr = forced("known folder lookup")) {
            found.hresult = hr;
            found.step = "known folder lookup";
        }
        if(Status error = shortcutHRESULT(found.step, found.hresult))
            return *error;
        if(found.path.empty())
            return fail("shortcut known folder is unavailable");
        if(!platform::isAbsolutePath(found.path))
            return fail("shortcut known folder is not absolute");
        paths[i] = std::move(found.path);
    }
    return ShortcutFolders{paths[0], paths[1]};
}

void forceShortcutHRESULT(const std::string& operation, uint32_t hr)
{
    std::lock_guard lock(g_hooksMutex);
    g_forced[operation] = hr;
}

void setShortcutStageHook(std::function<void(std::string_view stage)> hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_stageHook = std::move(hook);
}

void resetShortcutHooks()
{
    std::lock_guard lock(g_hooksMutex);
    g_forced.clear();
    g_stageHook = nullptr;
}

void shortcutStage(std::string_view stage)
{
    // The hook is copied under the lock and called after its release. Called under it, a hook that
    // sets or resets hooks would lock the same mutex twice.
    std::function<void(std::string_view)> hook;
    {
        std::lock_guard lock(g_hooksMutex);
        hook = g_stageHook;
    }
    if(hook)
        hook(stage);
}

} // namespace launcher
