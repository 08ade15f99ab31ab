// Spawns files from outside data: every load is caught and logged, and each stored spawn is
// found under its centre.
#include "fuzzsupport.h"

#include <client/map/creaturemanager.h>
#include <client/map/spawn.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <client/map/map.h>
#include <framework/lua/luainterface.h>

#include <cstddef>
#include <cstdint>

namespace {

void setUp()
{
    // Creatures appearing on the map tell scripts.
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_things.init();
    g_map.init();
    const std::string rat = "<monster name=\"rat\"><look type=\"21\"/></monster>";
    const std::string list = "<monsters><monster file=\"rat\"/></monsters>";
    fuzz::writeFile("rat.xml", rat);
    fuzz::writeFile("monsters.xml", list);
    g_creatures.loadMonsters("monsters.xml");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_spawns_xml", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.xml", data, size);
    // A manager of its own reads each input as the first spawns file; the types it places
    // come from g_creatures.
    CreatureManager manager;
    manager.loadMonsters("monsters.xml");
    manager.loadSpawns("fuzz.xml");
    for(const SpawnPtr& spawn : manager.getSpawns()) {
        if(manager.getSpawn(spawn->getCenterPos()) != spawn)
            std::abort();
    }
    manager.terminate();
    g_map.clean();

    return 0;
}
