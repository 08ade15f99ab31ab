#include <launcher/platform/backend.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/testhooks.h>

// The parts of platform.h that every system shares.
namespace launcher::platform {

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
