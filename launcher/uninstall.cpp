/*
 * Removes installed releases file by file. A release folder is touched only when its stored
 * manifest authenticates for the folder's digest, and a file in it goes only when it still matches
 * that manifest. cleanupReleases sets planted entries aside, cleans the release folders, drops the
 * pointer and finally checks that a new install could begin. A file that cannot be removed ends
 * the run with an error, while folders are removed only if that happens to succeed.
 */
#include <launcher/uninstall.h>
#include <launcher/patterns.h>
#include <launcher/strictjson.h>
#include <launcher/textcodec.h>

#include <algorithm>
#include <set>

namespace launcher {
namespace {

constexpr const char* s_releasesName = "releases";
constexpr const char* s_currentName = "current.json";
constexpr int64_t s_pointerLimit = 1024;

// A file that is already gone counts as removed, so one that vanishes between its check and its
// removal does not stop the cleanup.
Status removeUnlessMissing(const platform::RootDir& root, const std::string& name)
{
    Status error = root.remove(name);
    return error && !error->notFound() ? error : std::nullopt;
}

Status cleanFolder(const Engine& engine, const std::string& name, const std::string& digest, Result& result)
{
    const std::string folder = std::string(s_releasesName) + "/" + name;
    FolderMetadata authenticated = engine.folderMetadata(folder, digest);
    // Without an authenticated manifest nothing tells which files belong to the release, so the
    // folder stays as it is and the cleanup goes on with the next one.
    if(authenticated.error)
        return std::nullopt;

    std::set<std::string> folders;
    for(const File& file : authenticated.manifest.files) {
        // A changed file fails this check and stays, and with it the folders above it.
        if(engine.verifyFile(folder, file.path, file.size, file.sha256)) {
            if(Status error = removeUnlessMissing(engine.Root, folder + "/" + file.path))
                return error;
            // In a cleanup "reused" counts the files removed.
            ++result.reused;
        }
        // Collects each folder above the file: "a/b/c.txt" gives "a" and "a/b". The set drops
        // repeats from files that share a folder.
        for(size_t slash = file.path.find('/'); slash != std::string::npos; slash = file.path.find('/', slash + 1))
            folders.insert(file.path.substr(0, slash));
    }
    // The metadata goes after the files: if removing a file fails, the manifest is still there and
    // a later run can authenticate the folder and continue.
    for(const char* metadata : {"/manifest.json", "/manifest.sig"})
        if(Status error = removeUnlessMissing(engine.Root, folder + metadata))
            return error;
    std::vector<std::string> longestFirst(folders.begin(), folders.end());
    // A folder's path is longer than its parent's, so "a/b" is tried before "a", which can only go
    // once it is empty.
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // A folder that still holds something stays.
    for(const std::string& below : longestFirst)
        engine.Root.remove(folder + "/" + below);
    engine.Root.remove(folder);
    return std::nullopt;
}

// "current.json" names a release when its "manifest" is a digest; other keys do not matter here.
bool pointsToRelease(std::string_view bytes)
{
    std::string manifest;
    Status error = json::decodeStrict(bytes, [&](const json::Json& value) -> Status {
        if(!value.is_object())
            return fail("not a pointer");
        const json::Json* found = nullptr;
        // The exact key wins wherever it stands: "manifest" replaces an earlier "Manifest", but a
        // later "Manifest" does not replace "manifest". Among other spellings the first one
        // counts.
        for(const auto& [key, member] : value.items())
            if(key == "manifest" || (!found && asciiLower(key) == "manifest"))
                found = &member;
        if(found && found->is_string())
            manifest = found->get<std::string>();
        return std::nullopt;
    });
    return !error && matchesDigest(manifest);
}

} // namespace

Status cleanupReleases(const Engine& engine, Result& result)
{
    result = Result{};
    auto setAside = engine.setAsidePlantedEntries();
    if(!setAside)
        return setAside.error();
    // A file in the place of "releases" held no release to remove.
    const bool releasesSetAside =
        std::find(setAside->begin(), setAside->end(), std::string(s_releasesName)) != setAside->end();
    auto names = releasesSetAside ? Expected<std::vector<std::string>>(std::vector<std::string>())
                                  : engine.Root.list(s_releasesName);
    if(!names)
        return names.error();
    for(const std::string& name : *names) {
        std::string digest = releaseFolderDigest(engine.Root, name);
        if(digest.empty())
            continue;
        if(Status error = cleanFolder(engine, name, digest, result))
            return error;
    }
    // The pointer goes even when changed files kept a release folder alive. One that cannot be
    // read within the limit, or names no release, stays.
    if(auto pointer = engine.readBounded(s_currentName, s_pointerLimit); pointer && pointsToRelease(*pointer))
        if(Status error = engine.Root.remove(s_currentName))
            return error;
    engine.Root.remove(s_releasesName);
    // What is left must still let an install begin: a cleanup after which every install fails
    // has not succeeded.
    if(auto state = engine.repairableState(); !state)
        return Error{"the installation cannot be installed again after the cleanup: " + state.error().text,
                     state.error().condition};
    result.ok = true;
    return std::nullopt;
}

} // namespace launcher
