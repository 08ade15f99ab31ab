/*
 * Works out which release is installed and how far its records on disk can be relied on. The
 * normal path leads from the current pointer to a release folder, whose manifest and signature are
 * authenticated against the digest in the pointer. A separate receipt keeps the manifest and
 * signature of a trusted release, so the state can be recovered without the pointer and an older
 * sequence recognised. When both fail, repair falls back to scanning the release folders for the
 * highest one that authenticates. These methods keep no results, so each call reads the disk
 * again.
 */
#include <launcher/core.h>
#include <launcher/digest.h>
#include <launcher/patterns.h>

#include <algorithm>

namespace launcher {
namespace {

constexpr const char* s_currentName = "current.json";
constexpr const char* s_receiptName = "trusted-release.json";
constexpr const char* s_releasesName = "releases";
constexpr int64_t s_pointerLimit = 1024;
constexpr int64_t s_manifestLimit = 4194304;
constexpr int64_t s_signatureLimit = 128;
constexpr int64_t s_receiptLimit = 8389632;
// Entries with this prefix are not counted as releases when installState decides whether an
// installation is new.
constexpr std::string_view s_pendingPrefix = ".pending-";

} // namespace

// Turns a pointer into a folder name: the digest itself when no generation is given, otherwise the
// generation, which must be a repair name belonging to that same digest. Checking both forms keeps
// arbitrary text from the pointer out of the path built in currentLocation.
Expected<std::string> generation(std::string_view digest, std::string_view gen)
{
    if(!matchesDigest(digest))
        return fail("invalid current pointer");
    if(gen.empty())
        return std::string(digest);
    if(!matchesRepairGeneration(gen, digest))
        return fail("invalid generation pointer");
    return std::string(gen);
}

Authenticated Engine::authenticate(std::string_view bytes, std::string_view signature, std::string_view digest) const
{
    return launcher::authenticate(Key, bytes, signature, digest);
}

CurrentLocation Engine::currentLocation() const
{
    CurrentLocation location;
    auto bytes = readBounded(s_currentName, s_pointerLimit);
    if(!bytes) {
        location.error = bytes.error();
        return location;
    }
    Pointer pointer;
    if(decode(*bytes, pointer)) {
        location.error = fail("invalid current pointer");
        return location;
    }
    auto folderName = generation(pointer.manifest, pointer.generation);
    if(!folderName) {
        location.error = folderName.error();
        return location;
    }
    // Digest and folder are filled in before the metadata is read, so a caller sees where the
    // pointer leads even when error is set.
    location.digest = pointer.manifest;
    location.folder = std::string(s_releasesName) + "/" + *folderName;
    FolderMetadata metadata = folderMetadata(location.folder, pointer.manifest);
    location.manifest = std::move(metadata.manifest);
    location.error = std::move(metadata.error);
    return location;
}

// Reads and authenticates the metadata of one folder. Bytes and signature are handed over once
// both files are read, even if authentication then fails, so callers must look at error before
// using them.
FolderMetadata Engine::folderMetadata(const std::string& folder, std::string_view digest) const
{
    FolderMetadata metadata;
    auto manifest = readBounded(folder + "/manifest.json", s_manifestLimit);
    if(!manifest) {
        metadata.error = manifest.error();
        return metadata;
    }
    auto signature = readBounded(folder + "/manifest.sig", s_signatureLimit);
    if(!signature) {
        metadata.error = signature.error();
        return metadata;
    }
    Authenticated authenticated = authenticate(*manifest, *signature, digest);
    metadata.bytes = std::move(*manifest);
    metadata.signature = std::move(*signature);
    metadata.manifest = std::move(authenticated.manifest);
    metadata.error = std::move(authenticated.error);
    return metadata;
}

std::string releaseFolderDigest(const platform::RootDir& root, const std::string& name)
{
    // Without "-repair-" in the name, find gives npos and base is the whole name; otherwise base
    // is the part before it, which must be a digest in either case.
    std::string base = name.substr(0, name.find("-repair-"));
    if(!matchesDigest(base) || (name != base && !matchesRepairGeneration(name, base)))
        return std::string();
    // The name alone is not enough: a plain directory must stand there, and a link or reparse
    // point does not count as a release.
    auto status = root.statNoFollow(std::string(s_releasesName) + "/" + name);
    if(!status || !status->isDirectory || status->isSymlink || status->isReparse)
        return std::string();
    return base;
}

Expected<ReleaseRef> Engine::receipt() const
{
    auto bytes = readBounded(s_receiptName, s_receiptLimit);
    if(!bytes)
        return bytes.error();
    releaseReceipt stored;
    if(decode(*bytes, stored))
        return fail("invalid trusted release receipt");
    // The digest is derived from the stored bytes themselves, so it identifies the release but
    // proves nothing; the proof has to come from the signature.
    std::string digest = hash(stored.bytes);
    Authenticated authenticated = authenticate(stored.bytes, stored.signature, digest);
    if(authenticated.error)
        return *authenticated.error;
    return ReleaseRef{digest, std::move(authenticated.manifest)};
}

// Stores what it is given without authenticating it, so that must have happened before, as
// renewReceipt does.
Status Engine::rememberRelease(std::string_view bytes, std::string_view signature) const
{
    return replaceMetadata(s_receiptName, encodeReceipt({std::string(bytes), std::string(signature)}));
}

namespace {

// The higher of the given release and the receipt, by sequence.
Expected<ReleaseRef> higherOf(Expected<ReleaseRef> trusted, const std::string& digest, const Manifest& manifest)
{
    if(!trusted) {
        // With no receipt yet, the given release sets the floor by itself.
        if(trusted.error().notFound())
            return ReleaseRef{digest, manifest};
        return trusted.error();
    }
    if(manifest.sequence < trusted->manifest.sequence)
        return trusted;
    // One sequence number stands for one release. With the receipt at 9, a given 7 yields the
    // receipt and a given 10 the new release, while a 9 with another digest is an error.
    if(manifest.sequence == trusted->manifest.sequence && digest != trusted->digest)
        return fail("trusted release sequence collision");
    return ReleaseRef{digest, manifest};
}

} // namespace

Expected<ReleaseRef> Engine::trustedFloor(const std::string& digest, const Manifest& manifest) const
{
    return higherOf(receipt(), digest, manifest);
}

Expected<RollbackFloor> Engine::rollbackFloor(const InstallState& state) const
{
    auto trusted = receipt();
    // A receipt that cannot be read or authenticated would refuse every update and repair for
    // good; the installed release, authenticated by its own signed metadata, stands in for it
    // (none at all for an installation repaired as a fresh one).
    if(!trusted && !trusted.error().notFound() && (state.installed || state.damaged))
        return RollbackFloor{ReleaseRef{state.digest, state.manifest}, !state.folder.empty()};
    // Reached with a readable receipt, a missing one, or an unreadable one without an installed or
    // damaged state to stand in; in the last case higherOf passes the receipt's error on.
    auto floor = higherOf(std::move(trusted), state.digest, state.manifest);
    if(!floor)
        return floor.error();
    return RollbackFloor{std::move(*floor), false};
}

Status Engine::renewReceipt(const InstallState& state) const
{
    // Read afresh from the folder, because the state holds the decoded manifest but the receipt
    // needs the exact signed bytes.
    FolderMetadata metadata = folderMetadata(state.folder, state.digest);
    if(metadata.error)
        return metadata.error;
    return rememberRelease(metadata.bytes, metadata.signature);
}

Expected<InstallState> Engine::installState() const
{
    CurrentLocation location = currentLocation();
    if(!location.error)
        return InstallState{location.digest, location.folder, true, std::move(location.manifest)};
    auto current = Root.statNoFollow(s_currentName);
    // Looks at the pointer file itself, since a "not found" from currentLocation may also mean a
    // missing manifest in the release folder. A pointer that exists but leads nowhere is an error,
    // not a new installation.
    if(current || !current.error().notFound())
        return *location.error;

    auto trusted = receipt();
    // The pointer is gone but the receipt holds: the release is known, yet not installed, and has
    // no folder.
    if(trusted)
        return InstallState{trusted->digest, std::string(), false, std::move(trusted->manifest)};
    if(!trusted.error().notFound())
        return trusted.error();

    auto releases = Root.statNoFollow(s_releasesName);
    if(!releases)
        return releases.error().notFound() ? Expected<InstallState>(InstallState{}) : releases.error();
    auto names = Root.list(s_releasesName);
    if(!names)
        return names.error();
    // Any entry that is not pending suggests an earlier installation, so treating it as new would
    // lose track of its release.
    for(const std::string& name : *names)
        if(name.compare(0, s_pendingPrefix.size(), s_pendingPrefix) != 0)
            return fail("installation metadata is missing; recovery requires its trusted receipt");
    return InstallState{};
}

// Like installState, but turns its errors into a state that repair can start from. The receipt is
// preferred; if it fails for whatever reason, the release folders are searched.
Expected<InstallState> Engine::repairableState() const
{
    auto state = installState();
    if(state)
        return state;
    auto trusted = receipt();
    if(!trusted)
        return highestInstalledRelease();
    InstallState damaged{trusted->digest, std::string(), false, std::move(trusted->manifest), true};
    std::string folder = std::string(s_releasesName) + "/" + trusted->digest;
    // The folder is named only if it exists under the plain digest; otherwise it stays empty and
    // only digest and manifest are known.
    if(!releaseFolderDigest(Root, trusted->digest).empty())
        damaged.folder = folder;
    return damaged;
}

Expected<InstallState> Engine::highestInstalledRelease() const
{
    // If no folder qualifies, this is returned as it stands: marked damaged, with no digest and no
    // folder.
    InstallState highest;
    highest.damaged = true;
    auto names = Root.list(s_releasesName);
    if(!names)
        return names.error().notFound() ? Expected<InstallState>(highest) : names.error();
    // In name order, so that of two folders of one sequence the same one is taken every time.
    std::sort(names->begin(), names->end());
    for(const std::string& name : *names) {
        std::string digest = releaseFolderDigest(Root, name);
        if(digest.empty())
            continue;
        std::string folder = std::string(s_releasesName) + "/" + name;
        FolderMetadata metadata = folderMetadata(folder, digest);
        // With <=, the first of two folders of equal sequence is kept, which the sorting above
        // makes predictable.
        if(metadata.error || metadata.manifest.sequence <= highest.manifest.sequence)
            continue;
        highest.digest = digest;
        highest.folder = folder;
        highest.manifest = std::move(metadata.manifest);
    }
    return highest;
}

} // namespace launcher
