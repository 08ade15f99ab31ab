// Monsters lists from outside data, naming one creature file that exists: a load must end in
// the engine's failure or a set loaded flag.
#include "fuzzsupport.h"

#include <client/map/creaturemanager.h>

#include <cstddef>
#include <cstdint>

namespace {

void setUp()
{
    const std::string rat = "<monster name=\"rat\"><look type=\"21\"/></monster>";
    fuzz::makeFolder("lists");
    fuzz::writeFile("lists/rat.xml", rat);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_monsters_xml", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("lists/monsters.xml", data, size);
    try {
        g_creatures.loadMonsters("lists/monsters.xml");
    } catch(const stdext::exception&) {}
    g_creatures.clear();

    return 0;
}
