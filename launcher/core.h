#pragma once

#include <launcher/bytesource.h>
#include <launcher/cancelcontext.h>
#include <launcher/error.h>
#include <launcher/httpsettings.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/process.h>
#include <launcher/trust.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The machine-readable outcome of an operation.
struct Result
{
    bool updateAvailable = false;
    bool installNeeded = false;
    bool repairNeeded = false;
    int64_t downloadBytes = 0;
    int64_t diskBytes = 0;
    bool ok = false;
    std::string version;
    std::string manifest;
    std::vector<std::string> downloaded;
    int64_t reused = 0;
    std::string error;
    std::string shortcutWarning;
};

// "current.json" (and the server's "latest.json"): a manifest digest and a repair generation.
struct Pointer
{
    std::string manifest;
    std::string generation;
};

// "launcher-config.json".
struct Config
{
    std::string updateBaseURL;
    std::string websiteURL;
};

// "trusted-release.json": the last signed manifest accepted for installation.
struct releaseReceipt
{
    std::string bytes;
    std::string signature;
};

Status decode(std::string_view bytes, Pointer& pointer);
Status decode(std::string_view bytes, Config& config);
Status decode(std::string_view bytes, releaseReceipt& receipt);
// Indented by two spaces.
std::string encodeResult(const Result& result);
// Compact.
std::string encodePointer(const Pointer& pointer);
std::string encodeReceipt(const releaseReceipt& receipt);

// Settings fixed at build time; tests pass their own.
struct BuildSettings
{
    std::string trustKey;
    std::string website;
    std::string updateBase;
    std::string development;
    std::string folderName;

    static BuildSettings builtIn();
};

struct InstallState
{
    std::string digest;
    // The installed release's folder; for a damaged state, a folder whose intact files an
    // update may copy (empty when there is none).
    std::string folder;
    bool installed = false;
    Manifest manifest;
    // The current release's own metadata could not be read or authenticated; digest and
    // manifest are the trusted receipt's or, when the receipt cannot be used either, those of
    // the highest installed release whose own signed metadata authenticates (empty when none:
    // the installation is repaired as a fresh one).
    bool damaged = false;
};

// A release folder's own signed metadata: "manifest.json" and "manifest.sig".
struct FolderMetadata
{
    std::string bytes;
    std::string signature;
    Manifest manifest;
    Status error;
};

// The server's current release after authentication and the rollback rule.
struct LatestRelease
{
    std::string digest;
    std::string bytes;
    std::string signature;
    Manifest manifest;
};

// The rollback floor of an installation. receiptDamaged: the receipt could not be read or
// authenticated and the installed release stands in for it.
struct RollbackFloor
{
    ReleaseRef release;
    bool receiptDamaged = false;
};

struct SpaceNeed
{
    int64_t downloadBytes = 0;
    int64_t diskBytes = 0;
};

struct CurrentLocation
{
    std::string digest;
    std::string folder;
    Manifest manifest;
    Status error;
};

// The release engine: one per run, used by one operation at a time.
class DigestCache;

struct Engine
{
    CancelContext Context;
    std::string Website;
    int64_t downloadTotal = 0;
    int64_t downloadDone = 0;
    platform::RootDir Root;
    TrustKey Key{};
    std::string Base;
    // The build's development flag: "true" relaxes the endpoint policy.
    std::string Development;
    HttpSettings Client;
    std::function<void(const std::string& text, int percent)> Progress = [](const std::string&, int) {};
    // The open "launcher.lock", which holds the installation's lock; owned by the program entry.
    platform::NativeHandle installationLock = platform::s_noHandle;
    std::function<Status()> AfterInstall;
    // While an operation runs (OperationDigests): the digests of the files it has read.
    DigestCache* Digests = nullptr;

    void close();

    Expected<std::string> readBounded(const std::string& name, int64_t limit) const;
    // Creates name exclusively and fills it from source, keeping it only when exactly length
    // bytes with the given SHA-256 arrived and reached the disk.
    Status writeStream(const std::string& name, ByteSource& source, int64_t length, std::string_view digest,
                       unsigned mode = 0644) const;
    // Puts bytes in place of name so that readers see the old or the new file, never a part.
    Status replaceMetadata(const std::string& name, std::string_view bytes, unsigned mode = 0644) const;

    Authenticated authenticate(std::string_view bytes, std::string_view signature, std::string_view digest) const;
    CurrentLocation currentLocation() const;
    Expected<ReleaseRef> receipt() const;
    // The metadata of folder, authenticated against digest.
    FolderMetadata folderMetadata(const std::string& folder, std::string_view digest) const;
    // The damaged state of an installation whose "current.json" and receipt both cannot be
    // used: the installed release of the highest sequence whose own signed metadata
    // authenticates, or, with none, a fresh installation.
    Expected<InstallState> highestInstalledRelease() const;
    Status rememberRelease(std::string_view bytes, std::string_view signature) const;
    // The rollback floor: the higher of the installed release and the receipt, by sequence.
    Expected<ReleaseRef> trustedFloor(const std::string& digest, const Manifest& manifest) const;
    // trustedFloor of the state's release; a damaged receipt gives way to an installed release.
    Expected<RollbackFloor> rollbackFloor(const InstallState& state) const;
    // Writes the receipt of the installed release from its own signed metadata.
    Status renewReceipt(const InstallState& state) const;
    Expected<InstallState> installState() const;
    // installState, or, when the current release's own metadata ("current.json", its manifest
    // or signature) or the receipt is damaged or missing, a damaged state to repair from.
    Expected<InstallState> repairableState() const;

    // Release server access: name is relative to Base.
    Expected<std::string> getOnce(const std::string& name, int64_t limit) const;
    Expected<std::string> get(const std::string& name, int64_t limit) const;
    Status downloadOnce(const std::string& destination, const std::string& path, int64_t size,
                        const std::string& sha256);
    // current: the release "current.json" names, which passes whatever the floor, since
    // rebuilding it is no rollback (empty: none).
    Expected<LatestRelease> latest(const std::string& floorDigest, const Manifest& floorManifest,
                                   const std::string& current = std::string()) const;
    // The latest release, checked against the installation's rollback floor.
    Expected<LatestRelease> latestAboveFloor(const InstallState& state, const ReleaseRef& floor) const;

    // Installation checks and the update transaction. verifyFile reads a file once per
    // operation while the engine has a digest cache.
    bool verifyFile(const std::string& folder, const std::string& path, int64_t size, const std::string& sha256) const;
    Status verifyTree(const std::string& folder, const Manifest& manifest) const;
    Status verify(Result& result) const;
    Status check(Result& result) const;
    // folder may be empty: nothing is installed.
    SpaceNeed requiredSpace(const std::string& folder, const Manifest& manifest) const;
    Status checkDisk(int64_t need) const;
    Status update(Result& result);
    // Removes staging folders, and metadata temporaries, that a launcher which ended during an
    // update left; only while the root's lock is held, so that no other launcher is filling them.
    // The temporaries only before this launcher writes any: its window writes some of its own
    // while an update runs.
    void removeAbandonedStaging() const;
    void removeAbandonedTemporaries() const;
    // Moves an entry of the wrong kind in the place of "current.json", "trusted-release.json" or
    // "releases" aside, under a name that tells what it was (an empty folder is removed); the
    // names of those moved, or an error that names one that cannot be moved.
    Expected<std::vector<std::string>> setAsidePlantedEntries() const;
    // The entry of the wrong kind in one of those places, for operations that change nothing.
    Status plantedEntryError() const;
    // Whether "releases" holds a release folder.
    bool holdsReleaseFolders() const;
    Status updateWithIntegration(Result& result);
    // Fills the staging folder with the manifest's files: local copies of intact installed
    // files (installed may be empty), downloads of the others.
    Status buildRelease(const std::string& staging, const std::string& installed, const Manifest& manifest,
                        Result& result);

    // Starting the client of the installed release. requireStartableRoot refuses a root below
    // which the client of some release could not be started on every system of this kind.
    Status requireStartableRoot() const;
    Expected<platform::Process> startClient(Result& result) const;
    // Returns once the client has exited.
    Status play(Result& result) const;
    // Returns once the client is ready for input, or has exited when it never became ready.
    Status playGUI(Result& result) const;
};

// At most three attempts, pausing 200 ms and 400 ms; only network errors are tried again.
Status retryNetwork(const std::function<Status()>& attempt);

// The name of the client's single-instance lock; it exists exactly while a client runs.
extern const char* const clientLockName;

Expected<std::string> managedRoot(const BuildSettings& settings = BuildSettings::builtIn());
Status prepareRoot(const std::string& path);
Expected<Engine> newEngine(const std::string& root, const BuildSettings& settings = BuildSettings::builtIn());

Expected<std::string> readLauncherConfig(const platform::RootDir& root);
Expected<std::string> readConfigFile(const platform::RootDir& root);
// Repeats attempt while it fails with too many levels of links, at most three times.
Expected<std::string> retryConfigRead(const std::function<Expected<std::string>()>& attempt,
                                      const std::function<void(std::chrono::milliseconds)>& pause);

// The release folder name of a pointer.
Expected<std::string> generation(std::string_view digest, std::string_view gen);

// The name under "releases" of a release folder, a folder itself and no link: the digest it is
// named after (empty for any other entry).
std::string releaseFolderDigest(const platform::RootDir& root, const std::string& name);

// Refuses while the game client runs in this session.
Status requireNoGame();

} // namespace launcher
