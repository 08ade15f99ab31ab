// Creature files from outside data: a load must add at most one type or throw the engine's
// failure, whatever the text.
#include "fuzzsupport.h"

#include <client/map/creaturemanager.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_creature_xml");
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.xml", data, size);
    try {
        g_creatures.loadSingleCreature("fuzz.xml");
    } catch(const stdext::exception&) {}
    if(g_creatures.getCreatures().size() > 1)
        std::abort();
    g_creatures.clear();

    return 0;
}
