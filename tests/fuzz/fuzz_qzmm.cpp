// QZMM minimap files from outside data. Loading must answer true or false with a logged error,
// never crash or read past the end; whatever was loaded must save and load again.
#include "fuzzsupport.h"

#include <client/map/minimap.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_qzmm");
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.qzmm", data, size);
    g_minimap.clean();
    if(g_minimap.loadQzmm("fuzz.qzmm")) {
        g_minimap.saveQzmm("fuzz-saved.qzmm");
        if(!g_minimap.loadQzmm("fuzz-saved.qzmm"))
            std::abort();
    }
    g_minimap.clean();
    return 0;
}
