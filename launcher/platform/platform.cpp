#include <launcher/platform/backend.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/testhooks.h>

// The parts of platform.h that every system shares.
namespace launcher::platform {

Status reachVolume(const std::string& path)
{
    const std::string volume(volumeOf(path));
    if(volume.empty())
        return std::nullopt;
    auto status = statPath(volume);
    if(status && status->isDirectory)
        return std::nullopt;
    return fail("drive or network share cannot be reached: \"" + systemPath(volume) + "\"");
}

// A test may force the outcome, or give every name a suffix of its own.
MutexProbe probeNamedMutex(const std::string& name)
{
    if(auto forced = forcedMutexProbe())
        return *forced;
    return systemMutexProbe(name + namedMutexSuffix());
}

Error lockOfWrongKind(const std::string& kind)
{
    return fail("installation lock launcher.lock is a " + kind +
                ", not a file: move it out of the installation folder");
}

} // namespace launcher::platform
