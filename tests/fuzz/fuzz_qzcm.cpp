// Qzcm map files from outside data over an appearance file loaded once: a load must answer true
// or false with a logged failure, and keep only valid items on on-map tiles.
#include "fuzzsupport.h"
#include "mapfilefuzzsetup.h"

#include <client/objects/item.h>

#include <iostream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = (fuzzsetup::loadMapFixtures("fuzz_qzcm"), true);
    (void)loaded;
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.qzcm", data, size);
    g_map.loadQzcm("fuzz.qzcm");
    for(const TilePtr& tile : g_map.getTiles()) {
        if(!tile->getPosition().isOnMap())
            std::abort();
        for(const ItemPtr& item : tile->getItems()) {
            if(!item->isValid())
                std::abort();
        }
    }
    g_map.clean();

    return 0;
}
