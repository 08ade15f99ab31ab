/*
 * Copies the running launcher into the managed root and points a desktop and a start-menu shortcut
 * at that copy. Control first gathers and checks: the source bytes, who owns an installed copy
 * that differs, and what stands at both shortcut paths. Nothing is written until these checks have
 * passed. Then the steps run in a fixed order: backups of shortcuts to be replaced, the launcher
 * copy, its receipt, and the shortcuts last. The digest of the source bytes ties the steps
 * together, since it decides whether a copy is needed, accompanies the write and goes into the
 * receipt that later proves ownership.
 */
#include <launcher/installshortcuts.h>
#include <launcher/buildsettings.h>
#include <launcher/digest.h>
#include <launcher/patterns.h>
#include <launcher/shortcuts.h>
#include <launcher/strictjson.h>
#include <launcher/textcodec.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/shortcutfiles.h>

#include <array>
#include <chrono>
#include <vector>

namespace launcher {
namespace {

constexpr const char* s_copyName = "ZorvanexLauncher.exe";
constexpr const char* s_receiptName = "zorvanex-installed-launcher.json";
constexpr const char* s_backupsName = "shortcut-backups";
constexpr const char* s_linkName = "Zorvanex.lnk";
// 64 MiB. The limit holds both for the launcher being copied and for the installed copy read back
// for comparison.
constexpr int64_t s_launcherLimit = 67108864;
constexpr int64_t s_receiptLimit = 4096;
constexpr std::array<std::string_view, 3> s_folderNames = {"Mordun Zorvane", "Mordun Zorvane Local Test",
                                                           "Mordun Zorvane Hardening Test"};
constexpr std::array<std::string_view, 2> s_launcherNames = {"ZorvanexLauncher.exe", "MordunZorvaneLauncher.exe"};

// Proof that the copy in the root was put there by an installation: the digest must equal that of
// the file found on disk.
struct installedLauncherReceipt
{
    std::string sha256;
    std::string version;
};

// One shortcut to write. The bytes in before serve twice: as the content of the backup, and in
// writePlanned to notice a change made since planning. With exists false they are empty and no
// backup is made.
struct plannedShortcut
{
    std::string name;
    std::string backupName;
    std::string before;
    bool exists = false;
};

// Without a slash, npos + 1 wraps to 0 and the whole string is the name.
std::string baseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// "C:/Games/a.exe" gives "C:/Games", "/a.exe" gives "/" and a bare "a.exe" gives ".".
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool equalFold(std::string_view a, std::string_view b)
{
    return asciiLower(a) == asciiLower(b);
}

// UTC, e.g. 20250102T030405.123456789Z.
std::string backupStamp()
{
    using namespace std::chrono;
    // Rounded down, so that a time before 1970 keeps a fraction of 0 to 999999999.
    const sys_time<nanoseconds> stamp{nanoseconds(platform::unixTimeNanos())};
    // One nanosecond before 1970 floors to second -1 with fraction 999999999; plain truncation
    // would give a fraction of -1.
    const sys_seconds time = floor<seconds>(stamp);
    const long long fraction = (stamp - time).count();
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    // Room for every int the fields can hold.
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d.%09lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), fraction);
    return text;
}

Expected<std::string> readShortcutBytes(const std::string& path)
{
    auto file = platform::openPathNoFollow(path);
    if(!file)
        return file.error();
    // One byte past the limit is requested, so that an oversized file shows itself instead of
    // being cut to a valid length.
    auto bytes = file->readUpTo(static_cast<size_t>(shortcutFileLimit) + 1);
    if(!bytes)
        return bytes.error();
    if(static_cast<int64_t>(bytes->size()) > shortcutFileLimit)
        return fail("shortcut file exceeds its limit");
    return bytes;
}

// Whether the installed copy that differs from the running launcher is ours to replace.
bool ownedCopy(const Engine& engine, const std::string& installedDigest)
{
    auto bytes = engine.readBounded(s_receiptName, s_receiptLimit);
    if(!bytes)
        return false;
    installedLauncherReceipt receipt;
    Status error = json::decodeStrict(*bytes, [&](const json::Json& value) {
        return json::decodeObject(value,
                                  {{"sha256", json::text(receipt.sha256)}, {"version", json::text(receipt.version)}});
    });
    // A receipt that is well formed but names another digest does not count, so a file put in
    // place of our copy is not overwritten on the strength of an old receipt.
    return !error && matchesDigest(receipt.sha256) && receipt.sha256 == installedDigest;
}

// Whether the copy must be (re)written; an error when the copy there is not ours.
Expected<bool> copyNeeded(const Engine& engine, const std::string& digest)
{
    auto status = engine.Root.statNoFollow(s_copyName);
    // A missing copy simply has to be written; other failures of the check stop the installation,
    // since what stands there is unknown.
    if(!status)
        return status.error().notFound() ? Expected<bool>(true) : fail("installed launcher could not be checked");
    if(!normalFile(*status))
        return fail("installed launcher must be a regular file");
    auto installed = engine.readBounded(s_copyName, s_launcherLimit);
    if(!installed)
        return fail("installed launcher could not be checked");
    std::string installedDigest = hash(*installed);
    // Equal bytes need neither a rewrite nor proof of ownership, so the receipt is not consulted
    // here.
    if(installedDigest == digest)
        return false;
    if(!ownedCopy(engine, installedDigest))
        return fail("existing launcher is not identified as installation-owned");
    return true;
}

// Nothing planned when the shortcut already holds the desired fields.
Expected<std::optional<plannedShortcut>> planShortcut(const std::string& name, const std::string& backupName,
                                                      const shortcutInfo& desired, const std::string& root)
{
    if(Status error = safeShortcutPath(name))
        return *error;
    auto status = platform::statPath(name);
    if(!status) {
        if(!status.error().notFound())
            return fail("existing shortcut could not be checked");
        // Nothing stands at this path, so the plan is to create it; writePlanned later insists
        // that the path is still free.
        return std::optional<plannedShortcut>(plannedShortcut{name, backupName, std::string(), false});
    }
    if(!normalFile(*status))
        return fail("existing shortcut is not a regular file");
    auto existing = readShortcut(name);
    // A shortcut that cannot be read is treated like one of another installation: it is left alone
    // and the installation stops.
    if(!existing || !allowedZorvaneShortcutTarget(existing->Target, root))
        return fail("existing same-name shortcut belongs to another installation");
    // Success with an empty optional: the caller adds nothing to the plan, so this shortcut gets
    // neither a backup nor a write.
    if(*existing == desired)
        return std::optional<plannedShortcut>();
    auto bytes = readShortcutBytes(name);
    if(!bytes)
        return fail("existing shortcut could not be backed up");
    return std::optional<plannedShortcut>(plannedShortcut{name, backupName, std::move(*bytes), true});
}

// Saves the planned shortcuts that already exist under shortcut-backups/<stamp>. The folders are
// made at the first such shortcut, so a plan of new shortcuts leaves no empty backup folder
// behind.
Status backUp(const Engine& engine, const std::vector<plannedShortcut>& plan, const std::string& stamp)
{
    const std::string folder = std::string(s_backupsName) + "/" + stamp;
    bool prepared = false;
    for(const plannedShortcut& shortcut : plan) {
        if(!shortcut.exists)
            continue;
        if(!prepared) {
            for(const std::string& name : {std::string(s_backupsName), folder}) {
                Status error = engine.Root.makeDirectory(name, 0700);
                // An existing directory is fine, because the outer one stays from earlier
                // installations.
                if(error && error->condition != Condition::Exists)
                    return fail("shortcut backup directory could not be prepared");
            }
            prepared = true;
        }
        // The bytes come from the plan and not from a second read, so the backup is exactly what
        // writePlanned compares the file with before replacing it.
        MemorySource source(shortcut.before);
        if(engine.writeStream(folder + "/" + shortcut.backupName, source, static_cast<int64_t>(shortcut.before.size()),
                              hash(shortcut.before)))
            return fail("shortcut backup could not be verified");
    }
    return std::nullopt;
}

// The pending copy is removed however the copy ends; after the rename it is gone anyway.
struct PendingCopy
{
    // A reference, so the root must outlive this guard.
    const platform::RootDir& root;
    std::string name;
    ~PendingCopy() { root.remove(name); }
};

// Writes the copy under a pending name, makes it executable and renames it into place, so the
// final name does not refer to a half-written launcher while the copy is in progress.
Status installCopy(const Engine& engine, const std::string& bytes, const std::string& digest, const std::string& stamp)
{
    // Declared before the file handle and therefore destroyed after it: on an early return the
    // handle goes first and the pending file is removed next.
    PendingCopy pending{engine.Root, std::string(s_copyName) + ".pending-" + stamp};
    MemorySource source(bytes);
    if(engine.writeStream(pending.name, source, static_cast<int64_t>(bytes.size()), digest))
        return fail("launcher copy could not be verified");
    // The shortcuts start the copy, so it must be executable like the launcher it copies.
    auto file = engine.Root.openReadNoFollow(pending.name);
    if(!file || file->setMode(0755))
        return fail("launcher copy could not be verified");
    // Closed before the rename, since Windows can refuse to rename a file that is still open.
    file->close();
    if(engine.Root.rename(pending.name, s_copyName))
        return fail("managed launcher could not be replaced; close other launchers normally");
    return std::nullopt;
}

// Looks at the path again right before writing, because backups and the launcher copy were made
// since planning. An existing shortcut must still hold the planned bytes, and a new one must still
// be missing; otherwise the newer state is kept and an error returned.
Status writePlanned(const plannedShortcut& shortcut, const shortcutInfo& desired)
{
    auto status = platform::statPath(shortcut.name);
    if(shortcut.exists) {
        auto now = readShortcutBytes(shortcut.name);
        if(!now || *now != shortcut.before)
            return fail("shortcut changed during installation");
    } else if(status || !status.error().notFound()) {
        return fail("shortcut appeared during installation");
    }
    // The start-menu shortcut lies in a Zorvanex subfolder that a first installation has yet to
    // create.
    if(platform::createDirectories(folderOf(shortcut.name), 0700))
        return fail("shortcut directory could not be created");
    return writeShortcut(shortcut.name, desired);
}

} // namespace

bool normalFile(const platform::FileStatus& status)
{
    return status.isRegular && !status.isSymlink && !status.isReparse;
}

bool sameWindowsPath(const std::string& a, const std::string& b)
{
    return equalFold(platform::cleanSystemPath(a), platform::cleanSystemPath(b));
}

bool allowedZorvaneShortcutTarget(const std::string& target, const std::string& root)
{
    // A relative target depends on the current directory, so it cannot be tied to a root.
    if(!platform::isAbsolutePath(target))
        return false;
    std::string clean = platform::cleanSystemPath(target);
    std::string name = baseName(clean);
    bool launcher = false;
    for(std::string_view allowed : s_launcherNames)
        launcher = launcher || equalFold(name, allowed);
    if(!launcher)
        return false;
    std::string folder = folderOf(clean);
    if(sameWindowsPath(folder, root))
        return true;
    // A folder other than the root must share the root's parent. With root "C:/Apps/Mordun
    // Zorvane", a launcher in "C:/Apps/Mordun Zorvane Local Test" passes, while one in "D:/Mordun
    // Zorvane" is refused despite its folder name.
    if(!sameWindowsPath(folderOf(folder), folderOf(platform::cleanSystemPath(root))))
        return false;
    for(std::string_view allowed : s_folderNames)
        if(equalFold(baseName(folder), allowed))
            return true;
    return false;
}

std::string quoteArgument(const std::string& argument)
{
    // Backslashes alone need no quoting: "C:\Games" is returned unchanged. An empty argument does
    // need it, as it would otherwise vanish from the command line.
    if(!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t slashes = 0;
    for(char c : argument) {
        // Backslashes are counted and held back, since how many to write depends on the character
        // that follows them.
        if(c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, '\\');
    return out + "\"";
}

Expected<std::string> launcherBytes(const std::string& path)
{
    auto status = platform::statPath(path);
    if(!status || !normalFile(*status))
        return fail("launcher source must be a regular file");
    auto file = platform::openPathNoFollow(path);
    if(!file)
        return fail("launcher source could not be read");
    auto opened = file->status();
    // Device and inode must match the earlier look at the path, which reveals a file swapped
    // between the check and the opening.
    if(!opened || !normalFile(*opened) || opened->device != status->device || opened->inode != status->inode)
        return fail("launcher source identity changed");
    if(opened->size <= 0 || opened->size > s_launcherLimit)
        return fail("invalid launcher source size");
    // Asking for one byte beyond the limit and comparing with the size seen at opening catches a
    // file that grew or shrank meanwhile.
    auto bytes = file->readUpTo(static_cast<size_t>(s_launcherLimit) + 1);
    if(!bytes || static_cast<int64_t>(bytes->size()) != opened->size)
        return fail("launcher source could not be read completely");
    return bytes;
}

Status installLauncherShortcuts(const Engine& engine)
{
    Result verified;
    // Only success matters here; the details collected in the result are not used.
    if(engine.verify(verified))
        return fail("shortcuts require a verified installed runtime");
    auto executable = platform::executablePath();
    if(!executable)
        return fail("running launcher path is unavailable");
    auto folders = shortcutDirectories();
    if(!folders)
        return folders.error();
    return installLauncherShortcutsAt(engine, *executable, folders->desktop, folders->programs);
}

// Installs with explicit directories, which must be absolute just as the root must. An error after
// planning can leave earlier steps done; a repeated run compares with what is then on disk and
// plans anew.
Status installLauncherShortcutsAt(const Engine& engine, const std::string& executable, const std::string& desktop,
                                  const std::string& programs)
{
    if(!engine.Root.isOpen() || !platform::isAbsolutePath(desktop) || !platform::isAbsolutePath(programs))
        return fail("shortcut installation directories are unavailable");
    if(!platform::isAbsolutePath(engine.Root.path()))
        return fail("managed installation path is unavailable");
    const std::string root = platform::cleanSystemPath(engine.Root.path());

    auto bytes = launcherBytes(executable);
    if(!bytes)
        return bytes.error();
    const std::string digest = hash(*bytes);
    auto needCopy = copyNeeded(engine, digest);
    if(!needCopy)
        return needCopy.error();

    const std::string installed = root + "/" + s_copyName;
    // This value is both what gets written and what planShortcut compares with, so changing a
    // field here makes existing shortcuts be backed up and rewritten at the next installation.
    const shortcutInfo desired{
        installed, "--root " + quoteArgument(platform::systemPath(root)), root, installed, 0, "Play Zorvanex"};
    const std::pair<std::string, std::string> shortcuts[] = {
        {platform::cleanSystemPath(desktop) + "/" + s_linkName, "Desktop.lnk"},
        {platform::cleanSystemPath(programs) + "/Zorvanex/" + s_linkName, "StartMenu.lnk"},
    };
    std::vector<plannedShortcut> plan;
    // Both shortcuts are planned before either is touched, so a foreign start-menu shortcut also
    // stops the change of the desktop one.
    for(const auto& [name, backupName] : shortcuts) {
        auto planned = planShortcut(name, backupName, desired, root);
        if(!planned)
            return planned.error();
        if(*planned)
            plan.push_back(std::move(**planned));
    }
    shortcutStage("planned");

    // One stamp names both the backup folder and the pending copy of this run.
    const std::string stamp = backupStamp();
    if(Status error = backUp(engine, plan, stamp))
        return error;
    // The copy comes before its receipt. If saving the receipt fails, a new run of the same
    // launcher finds equal bytes, skips the copy and gets to write the receipt again.
    if(*needCopy)
        if(Status error = installCopy(engine, *bytes, digest, stamp))
            return error;
    json::Json receipt = {{"sha256", digest}, {"version", std::string(build::launcherVersion)}};
    if(engine.replaceMetadata(s_receiptName, json::encode(receipt, false)))
        return fail("launcher installation receipt could not be saved");
    // Shortcuts come last, when the launcher they start is already in place.
    for(const plannedShortcut& shortcut : plan)
        if(Status error = writePlanned(shortcut, desired))
            return error;
    return std::nullopt;
}

} // namespace launcher
