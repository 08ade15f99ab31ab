// items.xml from outside data over a loaded item-type file of a few types. A load must end in
// changed item types or a logged error, and the shared null item type must take nothing.
#include "fuzzsupport.h"

#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>
#include <tools/items/itemsgenerator.h>

#include <cstddef>
#include <cstdint>

namespace {

void setUp()
{
    g_lua.init();
    itemsgen::QzbFile file;
    for(uint16_t id : {1, 2, 3, 10, 11, 100, 101, 102, 105})
        file.items.push_back(itemsgen::ItemTypeNode().serverId(id).clientId(id));
    const std::string bytes = itemsgen::buildQzb(file);
    fuzz::writeFile("items.qzb", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_itemsxml", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    g_things.init();
    g_things.loadQzb("items.qzb");
    if(!g_things.isQzbLoaded())
        std::abort();
    fuzz::writeFile("items.xml", data, size);
    g_things.loadXml("items.xml");
    const ItemTypePtr& null = g_things.getNullItemType();
    if(!null->getName().empty() || !null->getDesc().empty() || null->getCategory() != 0)
        std::abort();
    g_things.terminate();
    return 0;
}
