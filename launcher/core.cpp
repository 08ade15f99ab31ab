/*
 * Prepares what an operation needs before it can run: the installation folder, the engine and its
 * configuration, and the check that no game is running. managedRoot names the default folder,
 * prepareRoot checks and creates it, and newEngine then opens it, since the configuration is read
 * through the opened root. Build settings come first and "launcher-config.json" may replace the
 * addresses among them, but never the trust key.
 */
#include <launcher/core.h>
#include <launcher/buildsettings.h>
#include <launcher/textcodec.h>
#include <launcher/platform/paths.h>

#include <thread>

namespace launcher {
namespace {

constexpr const char* s_configName = "launcher-config.json";
// In bytes; readConfigFile checks it against the reported size and again against what was read.
constexpr int64_t s_configLimit = 16384;

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, which lets the
// walk in prepareRoot end.
std::string parentPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if(slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Status checkRootElement(const std::string& path)
{
    auto status = platform::statPath(path);
    // A missing element passes, because prepareRoot creates the missing folders after its checks.
    if(!status)
        return status.error().notFound() ? Status() : Status(status.error());
    if(!status->isDirectory || status->isSymlink)
        return fail("installation path must be a normal directory");
    if(status->isReparse)
        return fail("installation path contains a reparse point");
    return std::nullopt;
}

} // namespace

const char* const clientLockName = "Local\\MordunZorvane.PlayerClient";

BuildSettings BuildSettings::builtIn()
{
    return BuildSettings{std::string(build::trustKey), std::string(build::website), std::string(build::updateBase),
                         std::string(build::development), std::string(build::folderName)};
}

void Engine::close()
{
    Root.close();
}

Expected<std::string> managedRoot(const BuildSettings& settings)
{
    std::string local = platform::localApplicationData();
    if(!platform::isAbsolutePath(local))
        return fail("per-user application directory is unavailable");
    const std::string& name = settings.folderName;
    // The name becomes one element of a path, so separators and the colon of a drive are refused,
    // as is an empty name, which would make "Programs" itself the root.
    if(name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return fail("invalid managed installation name");
    return platform::cleanSystemPath(local + "/Programs/" + name);
}

Status prepareRoot(const std::string& path)
{
    if(Status error = platform::reachVolume(path))
        return error;
    // Walks from the folder up to the file system root before anything is created: for "/a/b" it
    // checks "/a/b", "/a" and "/". One link or plain file on the way refuses the whole path.
    for(std::string current = platform::cleanSystemPath(path);;) {
        if(Status error = checkRootElement(current))
            return error;
        std::string parent = parentPath(current);
        if(parent == current || platform::isFileSystemRoot(current))
            break;
        current = parent;
    }
    return platform::createDirectories(path, 0700);
}

Expected<Engine> newEngine(const std::string& root, const BuildSettings& settings)
{
    Engine engine;
    auto opened = platform::RootDir::open(root);
    if(!opened)
        return opened.error();
    engine.Root = std::move(*opened);

    auto key = hexDecode(settings.trustKey);
    // Text that is not hexadecimal and a key of the wrong length both stop here, so the copy below
    // fills Key exactly.
    if(!key || key->size() != engine.Key.size())
        return fail("launcher trust key is not configured");
    std::copy(key->begin(), key->end(), engine.Key.begin());

    engine.Base = settings.updateBase;
    engine.Development = settings.development;
    engine.Website = settings.website;

    auto configBytes = readLauncherConfig(engine.Root);
    if(configBytes) {
        Config config;
        if(Status error = decode(*configBytes, config))
            return *error;
        if(!settings.updateBase.empty() && config.updateBaseURL != settings.updateBase)
            return fail("launcher configuration endpoint differs from trusted build");
        engine.Base = config.updateBaseURL;
        // Only a missing configuration leaves the build's settings in force; one that exists but
        // cannot be read stops the start.
        engine.Website = config.websiteURL;
    } else if(!configBytes.error().notFound()) {
        return configBytes.error();
    }

    while(!engine.Base.empty() && engine.Base.back() == '/')
        engine.Base.pop_back();
    engine.Context = CancelContext();
    engine.Client = HttpSettings{};
    return engine;
}

Expected<std::string> readLauncherConfig(const platform::RootDir& root)
{
    return retryConfigRead([&root] { return readConfigFile(root); },
                           [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
}

Expected<std::string> retryConfigRead(const std::function<Expected<std::string>()>& attempt,
                                      const std::function<void(std::chrono::milliseconds)>& pause)
{
    using std::chrono::milliseconds;
    const milliseconds pauses[] = {milliseconds(80), milliseconds(160)};
    for(size_t tried = 0;; ++tried) {
        Expected<std::string> result = attempt();
        // The third attempt (tried is 2) returns whatever it got, which also keeps the index
        // within the two pauses. The pauses add up to at most 80 + 160 = 240 ms.
        if(result || result.error().condition != Condition::TooManyLinks || tried == 2)
            return result;
        pause(pauses[tried]);
    }
}

Expected<std::string> readConfigFile(const platform::RootDir& root)
{
    auto status = root.statNoFollow(s_configName);
    if(!status)
        return status.error();
    if(!status->isRegular || status->isReparse)
        return fail("launcher configuration must be a regular file");
    auto file = root.openReadNoFollow(s_configName);
    if(!file)
        return file.error();
    // The open file is checked again, since the name may have come to stand for another file after
    // statNoFollow.
    auto opened = file->status();
    if(!opened)
        return opened.error();
    if(!opened->isRegular || opened->size > s_configLimit)
        return fail("launcher configuration exceeds limit or is not regular");
    // Asks for one byte more than allowed, 16385, so that a file that grew after the size check is
    // noticed instead of being cut off at the limit.
    auto bytes = file->readUpTo(s_configLimit + 1);
    if(!bytes)
        return bytes.error();
    if(static_cast<int64_t>(bytes->size()) > s_configLimit)
        return fail("launcher configuration exceeds limit");
    return bytes;
}

Status requireNoGame()
{
    switch(platform::probeNamedMutex(clientLockName)) {
    case platform::MutexProbe::Held:
        return fail("close the running Zorvane game normally before installing, updating, repairing or playing");
    case platform::MutexProbe::NotFound: return std::nullopt;
    // An unclear answer is treated as a refusal: only a lock that is known not to exist lets the
    // caller go on.
    case platform::MutexProbe::Unverified: break;
    }
    return fail("game running-state could not be verified");
}

} // namespace launcher
