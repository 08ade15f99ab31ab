#include <launcher/platform/backend.h>
#include <launcher/platform/process.h>
#include <launcher/platform/testhooks.h>

// The parts of process.h that every system shares.
namespace launcher::platform {

// A test may force the answer.
Expected<int64_t> diskFreeSpace(const std::string& path)
{
    if(auto forced = forcedDiskFreeSpace())
        return *forced;
    return systemDiskFreeSpace(path);
}

} // namespace launcher::platform
