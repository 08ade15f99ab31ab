#include <launcher/platform/backend.h>
#include <launcher/platform/shortcutfiles.h>

// The parts of shortcutfiles.h that every system shares.
namespace launcher::platform {

Status flushPath(const std::string& path)
{
    auto file = openPathForWriting(path);
    if(!file)
        return file.error();
    if(Status error = file->sync())
        return error;
    return file->close();
}

} // namespace launcher::platform
