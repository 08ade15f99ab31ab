// Envelope sequences into ArenaClient::onEnvelope: uint16 lengths (little-endian), each before
// its payload. The game is offline over a map and generated item types that the first built-in
// map's floor fits. A frame may be rejected, but nothing may crash, read out of bounds or leak,
// and an online period sees at most one failure however many frames follow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzzsupport.h"

#include <client/arena/arenaclient.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>
#include <tests/support/stubwindow.h>
#include <tools/dat/datgenerator.h>

namespace {

// The match view switches display sync, which asks the window.
StubWindow s_window;

void loadFixtures()
{
    fuzz::mountWorkDirectory("fuzz_arena_session");
    g_app.setWindow(&s_window);
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_things.init();
    g_map.init();
    g_game.init();
    datgen::DatFile dat;
    dat.counts[0] = 4600;
    // Version 860 codes: ground (0) with its speed; on-bottom, not walkable, not moveable.
    dat.at(0, 100).u16(0, 150);
    dat.at(0, 101).flag(2).flag(12).flag(13);
    g_game.setClientVersion(860);
    const std::string bytes = datgen::build(dat, {860});
    fuzz::writeFile("fuzz.dat", bytes);
    if(!g_things.loadDat("fuzz.dat"))
        std::abort();
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for(size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = (loadFixtures(), true);
    (void)loaded;
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    g_arena = new ArenaClient;
    size_t at = 0;
    while(at + 2 <= size) {
        const size_t length = data[at] | data[at + 1] << 8;
        at += 2;
        const size_t take = std::min(length, size - at);
        g_arena->onEnvelope(ArenaNet::Bytes(data + at, data + at + take));
        at += take;
    }
    delete std::exchange(g_arena, nullptr);
    std::cout.rdbuf(previous);
    if(count(captured.str(), "client-side arena failure") > 1)
        std::abort();
    g_map.clean();
    g_map.resetAwareRange();
    g_game.disableFeature(ArenaClient::kArenaFloorFeature);
    g_dispatcher.poll();
    return 0;
}
