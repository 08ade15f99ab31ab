/*
 * Gives the Windows answers: a path such as "/a" becomes "C:/a".
 */
#include <tests/support/testsystem.h>

namespace test {

bool onWindows()
{
    return true;
}

std::string systemPath(const std::string& posixPath)
{
    return "C:" + posixPath;
}

} // namespace test
