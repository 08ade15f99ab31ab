// QZMM minimap files from outside data. Loading must answer true or false with a logged error,
// never crash or read past the end; whatever was loaded must save and load again.
#include <client/map/minimap.h>
#include <framework/core/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

void setUpOnce()
{
    static bool done = false;
    if(done)
        return;
    done = true;
    char dir[] = "/tmp/fuzz_qzmm_XXXXXX";
    if(!mkdtemp(dir))
        std::abort();
    g_resources.init(nullptr);
    if(!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    // The logger writes every failure to standard output; keep the run quiet.
    std::stringstream discard;
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());

    g_resources.writeFileBytes("fuzz.qzmm", data, size);
    g_minimap.clean();
    if(g_minimap.loadQzmm("fuzz.qzmm")) {
        g_minimap.saveQzmm("fuzz-saved.qzmm");
        if(!g_minimap.loadQzmm("fuzz-saved.qzmm"))
            std::abort();
    }
    g_minimap.clean();
    std::cout.rdbuf(previous);
    return 0;
}
