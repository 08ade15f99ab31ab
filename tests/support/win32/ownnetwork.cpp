#include <tests/support/ownnetwork.h>

namespace test {

// The client's lock is a named mutex of the session, and every Windows test program runs in a
// Wine prefix of its own (tests/support/winerun.sh), whose session no other client shares.
std::string enterOwnNetwork()
{
    return std::string();
}

} // namespace test
