// Creature files from outside data: a load must add at most one type or throw the engine's
// failure, whatever the text.
#include <client/map/creaturemanager.h>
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
    char dir[] = "/tmp/fuzz_creature_xml_XXXXXX";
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
    std::stringstream discard;
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());

    g_resources.writeFileBytes("fuzz.xml", data, size);
    try {
        g_creatures.loadSingleCreature("fuzz.xml");
    } catch(const stdext::exception&) {}
    if(g_creatures.getCreatures().size() > 1)
        std::abort();
    g_creatures.clear();

    std::cout.rdbuf(previous);
    return 0;
}
