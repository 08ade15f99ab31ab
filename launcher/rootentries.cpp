#include <launcher/core.h>

#include <cctype>

namespace launcher {
namespace {

constexpr const char* s_currentName = "current.json";
constexpr const char* s_releasesName = "releases";
constexpr std::string_view s_pendingMark = ".pending-";

// The names the launcher keeps in its root, and the kind of entry each must be.
struct OwnEntry
{
    const char* name;
    bool folder;
    const char* what;
};

constexpr OwnEntry s_ownEntries[] = {
    {s_currentName, false, "installation record"},
    {"trusted-release.json", false, "trusted release receipt"},
    {s_releasesName, true, "release folders"},
};

const char* kindOf(const platform::FileStatus& status)
{
    if(status.isDirectory)
        return "folder";
    if(status.isRegular)
        return "file";
    return "special file";
}

// A link stands where a name may be: the confined opens decide where it leads.
bool wrongKind(const platform::FileStatus& status, bool folder)
{
    if(status.isSymlink || status.isReparse)
        return false;
    return folder ? !status.isDirectory : !status.isRegular;
}

// "current.json is a folder in the place of the installation record".
std::string describe(const OwnEntry& entry, const std::string& kind)
{
    return std::string(entry.name) + " is a " + kind + " in the place of the " + entry.what;
}

// "<name>.pending-<digits>": a temporary of a metadata write that never ended.
bool isAbandonedTemporary(const std::string& name)
{
    size_t mark = name.rfind(s_pendingMark);
    if(mark == std::string::npos || mark == 0 || mark + s_pendingMark.size() == name.size())
        return false;
    for(size_t i = mark + s_pendingMark.size(); i < name.size(); ++i)
        if(!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

Expected<std::vector<std::string>> Engine::setAsidePlantedEntries() const
{
    std::vector<std::string> setAside;
    for(const OwnEntry& entry : s_ownEntries) {
        auto status = Root.statNoFollow(entry.name);
        if(!status || !wrongKind(*status, entry.folder))
            continue;
        const std::string kind = kindOf(*status);
        // An empty folder holds nothing to keep.
        if(status->isDirectory && !Root.remove(entry.name)) {
            setAside.push_back(entry.name);
            continue;
        }
        const std::string aside =
            std::string(entry.name) + ".set-aside-" + kind + "-" + std::to_string(platform::unixTimeNanos());
        if(Status error = Root.rename(entry.name, aside))
            return Error{describe(entry, kind) + " and could not be set aside (" + error->text +
                             "): move it out of the installation folder",
                         error->condition};
        setAside.push_back(entry.name);
    }
    return setAside;
}

Status Engine::plantedEntryError() const
{
    for(const OwnEntry& entry : s_ownEntries) {
        auto status = Root.statNoFollow(entry.name);
        if(status && wrongKind(*status, entry.folder))
            return fail(describe(entry, kindOf(*status)) + "; verification needs a repair, which sets it aside");
    }
    return std::nullopt;
}

bool Engine::holdsReleaseFolders() const
{
    auto names = Root.list(s_releasesName);
    if(!names)
        return false;
    for(const std::string& name : *names)
        if(!releaseFolderDigest(Root, name).empty())
            return true;
    return false;
}

void Engine::removeAbandonedTemporaries() const
{
    auto names = Root.list(".");
    if(!names)
        return;
    for(const std::string& name : *names) {
        if(!isAbandonedTemporary(name))
            continue;
        // Only files: a folder of such a name was never the launcher's.
        if(auto status = Root.statNoFollow(name); status && !status->isDirectory)
            Root.remove(name);
    }
}

} // namespace launcher
