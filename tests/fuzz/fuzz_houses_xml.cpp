// Houses files from outside data: every load is caught and logged, leaves at most one house per
// id and a sorted list.
#include <client/map/housemanager.h>
#include <framework/core/resourcemanager.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

namespace {

void setUpOnce()
{
    static bool done = false;
    if(done)
        return;
    done = true;
    char dir[] = "/tmp/fuzz_houses_xml_XXXXXX";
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
    g_houses.load("fuzz.xml");
    std::set<uint32> ids;
    std::string last;
    for(const HousePtr& house : g_houses.getHouseList()) {
        if(!ids.insert(house->getId()).second || house->getName() < last)
            std::abort();
        last = house->getName();
    }
    g_houses.clear();

    std::cout.rdbuf(previous);
    return 0;
}
