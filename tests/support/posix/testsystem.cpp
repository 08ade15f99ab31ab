/*
 * POSIX answers to the system questions: not Windows, paths unchanged.
 */
#include <tests/support/testsystem.h>

namespace test {

bool onWindows()
{
    return false;
}

std::string systemPath(const std::string& posixPath)
{
    return posixPath;
}

} // namespace test
