// QZBM map files from outside data over fixtures loaded once: a load must end in what it read
// or a logged failure, and every tile the map holds must sit at an on-map position.
#include "fuzzsupport.h"
#include "mapfilefuzzsetup.h"

#include <client/map/creaturemanager.h>
#include <client/map/housemanager.h>
#include <client/map/townmanager.h>

#include <iostream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = (fuzzsetup::loadMapFixtures("fuzz_qzbm"), true);
    (void)loaded;
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.qzbm", data, size);
    g_map.loadQzbm("fuzz.qzbm");
    for(const TilePtr& tile : g_map.getTiles()) {
        if(!tile->getPosition().isOnMap())
            std::abort();
    }
    for(const HousePtr& house : g_houses.getHouseList()) {
        if(!house)
            std::abort();
    }
    g_map.clean();

    return 0;
}
