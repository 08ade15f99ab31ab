#include <tests/support/faulthandler.h>

#include <windows.h>

namespace test {

// The filter can only be read by replacing it: it is put back at once.
std::uintptr_t faultHandler()
{
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(filter);
    return reinterpret_cast<std::uintptr_t>(filter);
}

} // namespace test
