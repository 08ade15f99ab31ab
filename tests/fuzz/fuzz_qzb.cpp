// Item-type files from outside data: bit 0 of the first byte picks the client version (860 or
// 960, which move the special id range); the rest is the file. A load must end in item types or
// a logged error, and the lists must answer their lookups afterwards.
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

#include <cstddef>
#include <cstdint>

namespace {

void setUp()
{
    g_lua.init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 1)
        return 0;
    fuzz::setUpOnce("fuzz_qzb", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    g_things.init();
    g_game.setClientVersion((data[0] & 1) ? 960 : 860);
    fuzz::writeFile("fuzz.qzb", data + 1, size - 1);
    g_things.loadQzb("fuzz.qzb");
    for(const ItemTypePtr& type : g_things.getItemTypes()) {
        if(!type)
            std::abort();
        (void)g_things.findItemTypeByClientId(type->getClientId());
    }
    (void)g_things.findItemTypesByString("a");
    g_things.terminate();
    return 0;
}
