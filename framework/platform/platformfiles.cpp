// File operations on operating-system paths.
#include <framework/platform/platform.h>

#include <framework/platform/platformrules.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

bool Platform::fileExists(std::string file)
{
    struct stat info = {};
    return stat(file.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool Platform::removeFile(std::string file)
{
    return unlink(file.c_str()) == 0;
}

bool Platform::copyFile(std::string from, std::string to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

int64 Platform::getFileModificationTime(std::string file)
{
    struct stat info = {};
    if(stat(file.c_str(), &info) != 0)
        return 0;
    return platformrules::fileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}
