// Item-type files from outside data: bit 0 of the first byte picks the client version (860 or
// 960, which move the special id range); the rest is the file. A load must end in item types or
// a logged error, and the lists must answer their lookups afterwards.
#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>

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
    char dir[] = "/tmp/fuzz_qzb_XXXXXX";
    if(!mkdtemp(dir))
        std::abort();
    g_resources.init(nullptr);
    if(!g_resources.setWriteDir(dir) || !g_resources.addSearchPath(dir))
        std::abort();
    g_lua.init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 1)
        return 0;
    setUpOnce();
    std::stringstream discard;
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());

    g_things.init();
    g_game.setClientVersion((data[0] & 1) ? 960 : 860);
    g_resources.writeFileBytes("fuzz.qzb", data + 1, size - 1);
    g_things.loadQzb("fuzz.qzb");
    for(const ItemTypePtr& type : g_things.getItemTypes()) {
        if(!type)
            std::abort();
        (void)g_things.findItemTypeByClientId(type->getClientId());
    }
    (void)g_things.findItemTypesByString("a");
    g_things.terminate();
    std::cout.rdbuf(previous);
    return 0;
}
