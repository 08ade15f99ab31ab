// Appearance files from outside data: the first byte picks the client version (low four bits,
// an index into the versions below) and the features (bit 4 wide sprite ids, bit 5 animator
// blocks, bit 6 creature frame groups); the rest is the file. A load must end in lists or a
// logged error; a file that loaded must save, and what it saves must load and save again to
// the same bytes (frame groups are saved as one, so the first save may differ from the input).
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

#include <cstddef>
#include <cstdint>

namespace {

const int kVersions[] = {0, 740, 750, 755, 770, 780, 800, 860, 900, 960, 1000, 1050, 1094, 1099, 1099, 1099};

void setUp()
{
    g_lua.init();
    g_things.init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 1)
        return 0;
    fuzz::setUpOnce("fuzz_dat", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    g_game.setClientVersion(kVersions[data[0] & 15]);
    g_game.setFeature(Qzc::WideSpriteIds, (data[0] & 16) != 0);
    g_game.setFeature(Qzc::AnimatorBlocks, (data[0] & 32) != 0);
    g_game.setFeature(Qzc::CreatureFrameGroups, (data[0] & 64) != 0);
    fuzz::writeFile("fuzz.dat", data + 1, size - 1);

    if(g_things.loadDat("fuzz.dat")) {
        (void)g_things.findThingTypeByAttr(ThingAttrGround, ThingCategoryItem);
        g_things.saveDat("fuzz-saved.dat");
        const std::string saved = g_resources.readFileContents("fuzz-saved.dat");
        if(!g_things.loadDat("fuzz-saved.dat"))
            std::abort();
        g_things.saveDat("fuzz-again.dat");
        if(g_resources.readFileContents("fuzz-again.dat") != saved)
            std::abort();
    }
    return 0;
}
