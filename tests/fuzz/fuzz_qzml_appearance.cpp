// Appearance adjustments from outside data, applied to a small appearance file: a load must
// end in true or a logged error, and the shared null appearance must take none of them.
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

#include <cstddef>
#include <cstdint>

namespace {

// Signature, item count 101, one creature, one effect, no missile; four plain 1 x 1 records.
std::string smallDat()
{
    std::string bytes("\x01\x00\x00\x00\x65\x00\x01\x00\x01\x00\x00\x00", 12);
    const std::string record("\xFF\x01\x01\x01\x01\x01\x01\x01\x01\x00", 10);
    for(int i = 0; i < 4; ++i)
        bytes += record;
    return bytes;
}

void setUp()
{
    g_lua.init();
    g_things.init();
    g_game.setClientVersion(1000);
    g_game.disableFeature(Qzc::WideSpriteIds);
    const std::string dat = smallDat();
    fuzz::writeFile("small.dat", dat);
    if(!g_things.loadDat("small.dat"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_qzml_appearance", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    fuzz::writeFile("fuzz.qzml", data, size);
    g_things.loadQzml("fuzz.qzml");
    const ThingTypePtr& null = g_things.getNullThingType();
    if(null->getOpacity() != 1.0f || !null->getCustomImage().empty() || null->isFullGround() ||
       null->hasAttribute(ThingAttrNotPreWalkable))
        std::abort();

    return 0;
}
