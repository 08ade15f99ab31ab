/*
 * Decides whether files on disk are the ones a manifest lists, and builds the launcher's verify
 * and check reports on that. verifyFile judges one file by its status and SHA-256; verifyTree
 * applies it to each manifest entry, then refuses extra files and links and compares version.json.
 * verify reports on the current release, while check also looks for the latest one and works out
 * the space it needs. When a Digests cache is set, files whose status it knows are not read again.
 */
#include <launcher/core.h>
#include <launcher/digest.h>
#include <launcher/digestcache.h>

#include <optional>
#include <set>
#include <vector>

namespace launcher {
namespace {

constexpr int64_t s_versionLimit = 4194304;
constexpr int64_t s_diskReserve = 16777216;

// A Manifest can be passed as either argument because it derives from Version; its schema and
// files take no part in the comparison.
bool sameVersion(const Version& a, const Version& b)
{
    return a.version == b.version && a.protocol == b.protocol && a.build == b.build && a.releaseDate == b.releaseDate &&
           a.minimumLauncherVersion == b.minimumLauncherVersion && a.sequence == b.sequence;
}

// Depth first from the release folder; relative paths are joined with "/".
Status walkReleaseDirectory(const platform::RootDir& root, const std::string& folder, const std::string& relative,
                            const std::set<std::string>& expected)
{
    std::string here = relative.empty() ? folder : folder + "/" + relative;
    auto names = root.list(here);
    if(!names)
        return names.error();
    for(const std::string& name : *names) {
        std::string path = relative.empty() ? name : relative + "/" + name;
        auto status = root.statNoFollow(folder + "/" + path);
        if(!status)
            return status.error();
        // Tested before the directory case, so the walk does not descend through a link and out of
        // the release folder.
        if(status->isSymlink || status->isReparse)
            return fail("linked runtime entry rejected");
        if(status->isDirectory) {
            if(Status error = walkReleaseDirectory(root, folder, path, expected))
                return error;
        } else if(expected.count(path) == 0) {
            // The expected paths are relative to the release folder. Only files are looked up, so
            // an extra empty folder passes.
            return fail("unexpected runtime file: " + path);
        }
    }
    return std::nullopt;
}

// The digest of the whole file; none when it cannot be read or its length is not size.
std::optional<std::string> fileDigest(platform::FileHandle& file, int64_t size)
{
    Sha256 digest;
    std::vector<char> buffer(1 << 16);
    int64_t total = 0;
    // Reads to the end instead of stopping at size, so a file that grew after its status was taken
    // gives a different total and no digest.
    for(;;) {
        auto count = file.read(buffer.data(), buffer.size());
        if(!count)
            return std::nullopt;
        if(*count == 0)
            break;
        digest.update(buffer.data(), *count);
        total += static_cast<int64_t>(*count);
    }
    if(total != size)
        return std::nullopt;
    return digest.finish();
}

// A file that another program holds may well be intact: the failure says so, so that the
// player is told to close that program rather than to repair.
Error verificationFailure(const platform::RootDir& root, const std::string& folder, const std::string& path)
{
    // A link is refused whatever it points to; saying so tells more than a failed check.
    if(auto entry = root.statNoFollow(folder + "/" + path); entry && (entry->isSymlink || entry->isReparse))
        return fail("linked runtime entry rejected: " + path);
    Error error = fail("file verification failed: " + path);
    auto file = root.openRead(folder + "/" + path);
    if(!file && file.error().condition == Condition::InUse)
        error.condition = Condition::InUse;
    return error;
}

} // namespace

bool Engine::verifyFile(const std::string& folder, const std::string& path, int64_t size,
                        const std::string& sha256) const
{
    auto file = Root.openRead(folder + "/" + path);
    if(!file)
        return false;
    // The status comes from the open handle, so it describes the same file that is hashed below
    // even if the name is given to another file meanwhile.
    auto status = file->status();
    // A file that also has a name outside the root can change without the launcher: it is not
    // the release's own.
    if(!status || !status->isRegular || status->size != size || status->links != 1)
        return false;
    if(Digests) {
        // A known digest decides either way without reading the file: a mismatch is refused as
        // quickly as a match is accepted.
        if(auto known = Digests->find(*status))
            return *known == sha256;
    }
    auto digest = fileDigest(*file, size);
    if(!digest)
        return false;
    // Remembered before the comparison, so the digest of a file that does not match is kept as
    // well.
    if(Digests)
        Digests->remember(*status, *digest);
    return *digest == sha256;
}

Status Engine::verifyTree(const std::string& folder, const Manifest& manifest) const
{
    // The walk refuses any file outside this set, so the two metadata files have to be added to
    // those the manifest lists.
    std::set<std::string> expected{"manifest.json", "manifest.sig"};
    for(const File& file : manifest.files) {
        expected.insert(file.path);
        if(!verifyFile(folder, file.path, file.size, file.sha256))
            return verificationFailure(Root, folder, file.path);
    }
    if(Status error = walkReleaseDirectory(Root, folder, std::string(), expected))
        return error;
    // version.json is not added to the set above, so the manifest itself must list it: unlisted,
    // the walk refuses it, and missing, this read fails.
    auto bytes = readBounded(folder + "/version.json", s_versionLimit);
    Version version;
    // decode returns an error or nothing, so a true value here means that decoding failed.
    if(!bytes || decode(*bytes, version) || !sameVersion(version, manifest))
        return fail("version metadata differs from signed manifest");
    return std::nullopt;
}

Status Engine::verify(Result& result) const
{
    result = Result{};
    CurrentLocation location = currentLocation();
    if(location.error) {
        auto pointer = Root.statNoFollow("current.json");
        if(!pointer && pointer.error().notFound()) {
            // Release folders without a pointer mean that only the record was lost, which a repair
            // restores. Without them nothing is installed. Both cases report NotFound and differ
            // in the text.
            if(holdsReleaseFolders())
                return Error{"the installation record current.json is missing; verification needs a repair, which "
                             "restores it",
                             Condition::NotFound};
            return Error{"nothing is installed in this folder: " + location.error->text, Condition::NotFound};
        }
        // The pointer's place is taken or could not be examined, so an error about a planted entry
        // is preferred to the general location error.
        if(Status planted = plantedEntryError())
            return planted;
        return location.error;
    }
    result.version = location.manifest.version;
    result.manifest = location.digest;
    if(Status error = verifyTree(location.folder, location.manifest))
        return error;
    result.ok = true;
    return std::nullopt;
}

Status Engine::check(Result& result) const
{
    result = Result{};
    if(Status error = requireStartableRoot())
        return error;
    auto state = repairableState();
    if(!state)
        return state.error();
    // These describe the present state and remain if a later step fails. Once the latest release
    // is known, its version replaces this one, while result.manifest keeps the present digest.
    result.version = state->manifest.version;
    result.manifest = state->digest;
    result.installNeeded = !state->installed && !state->damaged;
    result.repairNeeded = state->damaged;
    if(state->installed) {
        // ok tells whether the installed tree is intact, not whether it is up to date: an intact
        // older release gives ok together with updateAvailable.
        bool intact = !verifyTree(state->folder, state->manifest);
        result.repairNeeded = !intact;
        result.ok = intact;
    }
    auto floor = rollbackFloor(*state);
    if(!floor)
        return floor.error();
    auto release = latestAboveFloor(*state, floor->release);
    if(!release)
        return release.error();
    // The second part reports an update when nothing is installed, whatever the digests say.
    result.updateAvailable = release->digest != state->digest || (!state->installed && !state->damaged);
    result.version = release->manifest.version;
    SpaceNeed need = requiredSpace(state->folder, release->manifest);
    result.downloadBytes = need.downloadBytes;
    result.diskBytes = need.diskBytes;
    return std::nullopt;
}

// Disk space counts each file, even one that can be copied, because the new tree is built in full
// beside the old one. With files of 100 and 50 bytes of which the first is intact, the download is
// 50 and the disk need 150 plus the reserve. An empty folder name means that everything is
// downloaded.
SpaceNeed Engine::requiredSpace(const std::string& folder, const Manifest& manifest) const
{
    SpaceNeed need;
    for(const File& file : manifest.files) {
        need.diskBytes += file.size;
        if(folder.empty() || !verifyFile(folder, file.path, file.size, file.sha256))
            need.downloadBytes += file.size;
    }
    need.diskBytes += s_diskReserve;
    return need;
}

Status Engine::checkDisk(int64_t need) const
{
    auto available = platform::diskFreeSpace(Root.path());
    if(!available)
        return available.error();
    // A negative need would pass the comparison below however little space is free.
    if(need < 0)
        return fail("invalid disk requirement");
    if(*available < need)
        return fail("insufficient disk space for a complete safe installation");
    return std::nullopt;
}

} // namespace launcher
