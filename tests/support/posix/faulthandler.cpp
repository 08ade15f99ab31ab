/*
 * Returns the address of the installed SIGSEGV handler, or 0 unless it takes signal details and
 * runs on the alternate stack.
 */
#include <tests/support/faulthandler.h>

#include <csignal>

namespace test {

std::uintptr_t faultHandler()
{
    struct sigaction action = {};
    if(sigaction(SIGSEGV, nullptr, &action) != 0)
        return 0;
    constexpr int kNeeded = SA_SIGINFO | SA_ONSTACK;
    if((action.sa_flags & kNeeded) != kNeeded)
        return 0;
    return reinterpret_cast<std::uintptr_t>(action.sa_sigaction);
}

} // namespace test
