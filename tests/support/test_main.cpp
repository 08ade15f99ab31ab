#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>

namespace {

// Mesa's software driver is unloaded at the end of a GL test run while its allocations are still
// referenced from caches LeakSanitizer cannot see into; keeping it mapped avoids false reports.
// Only processes that can reach GL (a display, or a wrapper that sets ZX_PIN_GL_DRIVER) pay for it.
void pinGlDriver()
{
    if(!std::getenv("DISPLAY") && !std::getenv("ZX_PIN_GL_DRIVER"))
        return;
    for(const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"}) {
        if(dlopen(path, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL))
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    pinGlDriver();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
