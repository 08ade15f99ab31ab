/*
 * Installs a release as a transaction: its files are built in a ".pending-" folder, verified,
 * renamed into place and verified again, and only then is "current.json" replaced to point at
 * them. Engine::update drives these steps, and buildRelease fills the staging folder, copying
 * intact files from the present release and downloading the others. The order matters, since a
 * failure or cancellation before the last step never switches to an unfinished release.
 */
#include <launcher/core.h>
#include <launcher/digest.h>

namespace launcher {
namespace {

constexpr unsigned s_folderMode = 0755;

// A file of the installed release as the source of a local copy.
class FileSource : public ByteSource
{
public:
    explicit FileSource(platform::FileHandle& file) : m_file(file) {}
    Expected<size_t> read(char* data, size_t size) override { return m_file.read(data, size); }

private:
    platform::FileHandle& m_file;
};

// Creates the path from the top down: "a/b/c" gives "a", "a/b" and "a/b/c". In the last round no
// slash is found, so substr returns the whole path and the loop ends. An entry that already exists
// is accepted.
Status makeFolders(const platform::RootDir& root, const std::string& path)
{
    for(size_t slash = path.find('/');; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        Status error = root.makeDirectory(prefix, s_folderMode);
        if(error && error->condition != Condition::Exists)
            return error;
        if(slash == std::string::npos)
            return std::nullopt;
    }
}

// Empty for a file at the top of the release, which needs no folder of its own.
std::string parentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Removes the staging folder however the build ends; after the final rename it is gone anyway.
struct StagingGuard
{
    const platform::RootDir& root;
    std::string name;
    ~StagingGuard()
    {
        // An empty name disarms the guard; update clears it once the rename has succeeded.
        if(!name.empty())
            root.removeTree(name);
    }
};

// Whether folder carries the release's own signed metadata, so that a pointer to it authenticates.
bool holdsMetadata(const Engine& engine, const std::string& folder, const LatestRelease& release)
{
    auto manifest = engine.readBounded(folder + "/manifest.json", static_cast<int64_t>(release.bytes.size()));
    auto signature = engine.readBounded(folder + "/manifest.sig", static_cast<int64_t>(release.signature.size()));
    // The stored signature need not equal the release's byte for byte; the stored pair must
    // authenticate for the same digest.
    return manifest && signature && !engine.authenticate(*manifest, *signature, release.digest).error;
}

} // namespace

void Engine::removeAbandonedStaging() const
{
    auto names = Root.list("releases");
    if(!names)
        return;
    // Staging folders outlive their guard when the process ends in the middle of a build.
    // Searching with rfind from position 0 tests only for the prefix, so finished releases are not
    // matched.
    for(const std::string& name : *names)
        if(name.rfind(".pending-", 0) == 0)
            Root.removeTree("releases/" + name);
}

Status Engine::update(Result& result)
{
    result = Result{};
    if(Status error = requireStartableRoot())
        return error;
    removeAbandonedStaging();
    if(Status error = requireNoGame())
        return error;
    if(auto setAside = setAsidePlantedEntries(); !setAside)
        return setAside.error();
    auto state = repairableState();
    if(!state)
        return state.error();
    auto floor = rollbackFloor(*state);
    if(!floor)
        return floor.error();
    if(floor->receiptDamaged)
        if(Status error = renewReceipt(*state))
            return error;
    auto release = latestAboveFloor(*state, floor->release);
    if(!release)
        return release.error();
    const Manifest& manifest = release->manifest;

    result.version = manifest.version;
    result.manifest = release->digest;
    std::string target = "releases/" + release->digest;
    std::string generationName;

    // verifyTree returns an error, so its negation means intact. When the newest release is
    // already installed and intact, nothing is downloaded and the pointer is not rewritten.
    if(state->installed && release->digest == state->digest && !verifyTree(state->folder, manifest)) {
        result.ok = true;
        return std::nullopt;
    }

    auto targetStatus = Root.statNoFollow(target);
    if(!targetStatus && !targetStatus.error().notFound())
        return targetStatus.error();
    // With nothing in the target's place, the release is built there under its plain digest name.
    bool build = !targetStatus;
    // A link in the target's place is never the release's folder, wherever it points.
    if(targetStatus && (releaseFolderDigest(Root, release->digest).empty() || verifyTree(target, manifest) ||
                        !holdsMetadata(*this, target, *release))) {
        // An unusable target is neither deleted nor overwritten. The rebuild gets a folder of its
        // own, named by the digest, "-repair-" and the time, and the pointer later carries that
        // name. A target that passes all three checks is not rebuilt, only pointed to.
        generationName = release->digest + "-repair-" + std::to_string(platform::unixTimeNanos());
        target = "releases/" + generationName;
        build = true;
    }

    // Intact files of the installed release, or of a damaged one, are copied instead of downloaded.
    const std::string& installed = state->folder;
    SpaceNeed need = requiredSpace(installed, manifest);
    result.downloadBytes = need.downloadBytes;
    result.diskBytes = need.diskBytes;
    if(Status error = checkDisk(need.diskBytes))
        return error;

    // A release below the floor passed only as the installed one, rebuilt: the receipt keeps
    // the higher floor.
    if(release->manifest.sequence >= floor->release.manifest.sequence)
        if(Status error = rememberRelease(release->bytes, release->signature))
            return error;

    // The release is remembered before the build starts, so a build that fails below does not undo
    // that.
    if(build) {
        // Staging lies in "releases" beside the target, so the rename only changes a name within
        // one folder. The prefix is what removeAbandonedStaging looks for.
        std::string staging = "releases/.pending-" + release->digest + "-" + std::to_string(platform::unixTimeNanos());
        if(Status error = makeFolders(Root, staging))
            return error;
        StagingGuard guard{Root, staging};
        if(Status error = buildRelease(staging, installed, manifest, result))
            return error;
        // Size and hash for these two come from the bytes in memory, as the manifest's file list
        // does not supply them.
        MemorySource manifestBytes(release->bytes), signatureBytes(release->signature);
        if(Status error = writeStream(staging + "/manifest.json", manifestBytes,
                                      static_cast<int64_t>(release->bytes.size()), hash(release->bytes)))
            return error;
        if(Status error = writeStream(staging + "/manifest.sig", signatureBytes,
                                      static_cast<int64_t>(release->signature.size()), hash(release->signature)))
            return error;
        // Checked before the rename, so that an incomplete tree does not take the target's name.
        if(Status error = verifyTree(staging, manifest))
            return error;
        if(Status error = Root.rename(staging, target))
            return error;
        guard.name.clear();
    }

    // This also covers the path on which nothing was built and an existing folder is taken over.
    if(Status error = verifyTree(target, manifest))
        return error;
    // The last look at cancellation in this method: past this point the switch goes ahead.
    if(Context.cancelled())
        return CancelContext::error();
    // The generation name is empty unless the release was rebuilt in a "-repair-" folder.
    std::string pointer = encodePointer(Pointer{release->digest, generationName});
    // The game may have been started during a long download, so the question is asked again right
    // before the switch.
    if(Status error = requireNoGame())
        return error;
    if(Status error = replaceMetadata("current.json", pointer))
        return error;
    result.ok = true;
    Progress("Installation verified. Ready to play.", 100);
    return std::nullopt;
}

Status Engine::buildRelease(const std::string& staging, const std::string& installed, const Manifest& manifest,
                            Result& result)
{
    downloadTotal = result.downloadBytes;
    downloadDone = 0;
    const size_t count = manifest.files.size();
    for(size_t i = 0; i < count; ++i) {
        const File& file = manifest.files[i];
        if(Context.cancelled())
            return CancelContext::error();
        // The share counts files already finished: three files report 0, 33 and 66. The 100 comes
        // from update, after the pointer is in place.
        Progress("Checking " + std::to_string(i + 1) + " / " + std::to_string(count) + " files",
                 static_cast<int>(i * 100 / count));
        std::string destination = staging + "/" + file.path;
        if(std::string parent = parentOf(file.path); !parent.empty())
            if(Status error = makeFolders(Root, staging + "/" + parent))
                return error;
        // Only a file that matches the new manifest is copied, so an older release contributes
        // just its unchanged files, and a damaged one its intact files.
        if(!installed.empty() && verifyFile(installed, file.path, file.size, file.sha256)) {
            auto source = Root.openRead(installed + "/" + file.path);
            if(!source)
                return source.error();
            FileSource reader(*source);
            if(Status error = writeStream(destination, reader, file.size, file.sha256))
                return error;
            ++result.reused;
            continue;
        }
        auto downloadAttempt = [&] { return downloadOnce(destination, file.path, file.size, file.sha256); };
        if(Status error = retryNetwork(downloadAttempt))
            return error;
        // Added once the whole file has arrived, after any retries, so this line counts each file
        // a single time.
        downloadDone += file.size;
        result.downloaded.push_back(file.path);
    }
    return std::nullopt;
}

// AfterInstall also runs when update found the release already intact. Its failure becomes a
// warning, and the update still counts as successful.
Status Engine::updateWithIntegration(Result& result)
{
    Status error = update(result);
    if(!error && AfterInstall) {
        if(Status warning = AfterInstall())
            result.shortcutWarning = warning->text;
    }
    return error;
}

} // namespace launcher
