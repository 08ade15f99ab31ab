/*
 * Takes a leading slash as absolute and hands user paths back unchanged.
 */
#include <launcher/platform/paths.h>

namespace launcher::platform {

bool isAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

std::string internalPath(std::string path)
{
    return path;
}

} // namespace launcher::platform
