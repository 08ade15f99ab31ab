// File operations on operating-system paths.
#include <framework/platform/platform.h>

#include <framework/core/oscalls.h>
#include <framework/stdext/path.h>

#include <filesystem>
#include <system_error>

bool Platform::fileExists(std::string file)
{
    // status follows links, so a link counts as what it points to: one that leads to a directory,
    // or to nothing, gives false.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(stdext::utf8_to_path(file), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool Platform::removeFile(std::string file)
{
    // A file or a link, never a directory.
    const std::filesystem::path path = stdext::utf8_to_path(file);
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a directory passes the check and is
    // removed while its target stays.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if(error || std::filesystem::is_directory(status))
        return false;
    // A missing path ends here as false, because remove reports that nothing was removed.
    return std::filesystem::remove(path, error) && !error;
}

bool Platform::copyFile(std::string from, std::string to)
{
    return oscalls::copyFile(from, to);
}

int64 Platform::getFileModificationTime(std::string file)
{
    return oscalls::fileModificationTime(file);
}
