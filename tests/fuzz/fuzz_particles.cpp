// Feeds arbitrary bytes to the particles file importer as a ".qzps" file, then creates every
// effect it registered: bad files must end in a logged error, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"

#include <framework/core/resourcemanager.h>
#include <framework/graphics/particleeffecttype.h>
#include <framework/graphics/particlemanager.h>

namespace {

// A private write directory, mounted once for the whole run; the particles go before it.
bool mountDirectory()
{
    fuzz::mountWorkDirectory("fuzz_particles");
    std::atexit([] {
        g_particles.terminate();
        g_resources.terminate();
    });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool mounted = mountDirectory();
    if(!mounted)
        __builtin_trap();
    fuzz::writeFile("/input.qzps", data, size);
    g_particles.importParticle("/input");
    for(const auto& [name, type] : g_particles.getEffectsTypes())
        g_particles.createEffect(name);
    g_particles.terminate();
    return 0;
}
