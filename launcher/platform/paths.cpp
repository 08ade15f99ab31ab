#include <launcher/releasepath.h>
#include <launcher/platform/paths.h>

// The parts of paths.h that every system shares.
namespace launcher::platform {

std::string cleanSystemPath(std::string_view path)
{
    const std::string_view volume = volumeOf(path);
    if(volume.empty())
        return cleanPath(path);
    // Cleaned as a rooted path, so that ".." stops at the volume's root.
    const std::string rest = cleanPath("/" + std::string(path.substr(volume.size())));
    return rest == "/" ? std::string(volume) : std::string(volume) + rest;
}

} // namespace launcher::platform
