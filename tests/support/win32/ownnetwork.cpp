#include <tests/support/ownnetwork.h>

namespace test {

std::string enterOwnNetwork()
{
    return "network namespaces are Linux's";
}

} // namespace test
