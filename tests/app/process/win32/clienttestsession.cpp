// The client's instance lock is a named mutex of the session, and every test program runs in a
// Wine prefix of its own, whose session no other client shares.
#include <tests/app/process/clienttest.h>

std::string clientSessionUnavailable()
{
    return {};
}
