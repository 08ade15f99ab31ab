/*
 * Finds Mesa's software GL driver and keeps it loaded, in this process through dlopen and in
 * programs started later through LD_PRELOAD.
 */
#include <tests/support/gldriver.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace test {

std::string softwareGlDriverPath()
{
    for(const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
        if(::access(path, R_OK) == 0)
            return path;
    }
    return {};
}

void pinGlDriver()
{
    const std::string path = softwareGlDriverPath();
    // The handle is dropped on purpose: RTLD_NODELETE keeps the library mapped whatever is closed
    // later.
    if(!path.empty())
        dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}

void pinGlDriverInChildren()
{
    const std::string path = softwareGlDriverPath();
    if(path.empty())
        return;
    const char* preload = std::getenv("LD_PRELOAD");
    // An existing list is kept behind the driver, separated by a colon.
    const std::string list = preload && *preload ? path + ":" + preload : path;
    ::setenv("LD_PRELOAD", list.c_str(), 1);
}

} // namespace test
