/*
 * Sets a file's modification time, and its access time to the same moment, following symbolic
 * links.
 */
#include <tests/support/filetime.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace test {

bool setModificationTime(const std::string& path, std::int64_t seconds, std::int64_t nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace test
