// Sprite files from outside data: the first byte picks the features (bit 0 wide sprite ids,
// bit 1 sprite alpha), the rest is the file. Loading, decoding every id the table holds and
// saving must end in a picture, no picture or a logged error, never a crash or a read past the
// end.
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <framework/lua/luainterface.h>

#include <algorithm>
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
    fuzz::setUpOnce("fuzz_spr", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;

    g_game.setFeature(Qzc::WideSpriteIds, (data[0] & 1) != 0);
    g_game.setFeature(Qzc::SpriteAlpha, (data[0] & 2) != 0);
    fuzz::writeFile("fuzz.spr", data + 1, size - 1);

    if(g_sprites.loadSpr("fuzz.spr")) {
        const int64_t tableStart = (data[0] & 1) ? 8 : 6;
        const int64_t entries = (static_cast<int64_t>(size) - 1 - tableStart) / 4;
        // Every id with a table entry in the file, and the first one past it.
        const int64_t last = std::min<int64_t>(g_sprites.getSpritesCount(), std::max<int64_t>(entries, 0) + 1);
        for(int64_t id = 0; id <= last; ++id) {
            const ImagePtr image = g_sprites.getSpriteImage(static_cast<int>(id));
            if(image && image->getPixels().size() != 32 * 32 * 4)
                std::abort();
        }
        if(entries < 4096) {
            try {
                g_sprites.saveSpr("fuzz-saved.spr");
            } catch(const std::exception&) {}
        }
    }
    g_sprites.unload();
    return 0;
}
