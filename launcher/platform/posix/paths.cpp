/*
 * POSIX paths need no translation and carry no volume, so only slashes are judged here.
 */
#include <launcher/platform/paths.h>

namespace launcher::platform {

bool isAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

// Being empty, this makes reachVolume succeed at once.
std::string_view volumeOf(std::string_view)
{
    return std::string_view();
}

bool isFileSystemRoot(std::string_view path)
{
    return path == "/";
}

std::string internalPath(std::string path)
{
    return path;
}

std::string systemPath(std::string path)
{
    return path;
}

} // namespace launcher::platform
