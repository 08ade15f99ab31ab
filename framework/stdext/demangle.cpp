#include <framework/stdext/demangle.h>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

namespace stdext {

namespace {
constexpr std::size_t s_bufferSize = 1024;
// Per thread, so that a worker thread naming a type cannot overwrite the main thread's copy.
thread_local char s_buffer[s_bufferSize] = {};
}

const char* demangle_type_name(const char* mangled)
{
    if(!mangled)
        return s_buffer;
    int status = 0;
    std::size_t length = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, &length, &status);
    if(status == 0 && demangled) {
        // Bounded copy: names longer than the buffer are cut, always terminated.
        std::strncpy(s_buffer, demangled, s_bufferSize - 1);
        s_buffer[s_bufferSize - 1] = '\0';
    }
    std::free(demangled);
    return s_buffer;
}

} // namespace stdext
