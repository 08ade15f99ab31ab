// Houses files from outside data: every load is caught and logged, leaves at most one house per
// id and a sorted list.
#include "fuzzsupport.h"

#include <client/map/housemanager.h>

#include <cstddef>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_houses_xml");
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.xml", data, size);
    g_houses.load("fuzz.xml");
    std::set<uint32> ids;
    std::string last;
    for(const HousePtr& house : g_houses.getHouseList()) {
        if(!ids.insert(house->getId()).second || house->getName() < last)
            std::abort();
        last = house->getName();
    }
    g_houses.clear();

    return 0;
}
