#include <tests/support/fileaccess.h>

#include <sys/stat.h>

namespace test {

bool onlyOwnerMayOpen(const std::filesystem::path& file)
{
    struct stat info = {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

} // namespace test
