// One server message through ProtocolGame::parseMessage. The leading bytes pick the session:
// a uint16 choosing the client version (740 to 1098) and ten bytes whose bits toggle the game
// features 0 to 79 from the version's own set; the rest is the message. Appearance data is
// generated and loaded once. A record may fail (logged, disconnect) but nothing may crash, read
// out of bounds or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzclock.h"
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/game/protocolgame.h>
#include <client/map/map.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/localplayer.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>
#include <framework/net/netluafunctions.h>
#include <tools/dat/datgenerator.h>

namespace {

constexpr size_t kVersionBytes = 2;
constexpr size_t kToggleBytes = 10;
constexpr size_t kHeaderBytes = kVersionBytes + kToggleBytes;
constexpr int kFirstVersion = 740;
constexpr int kVersionCount = 1098 - 740 + 1;

// Takes the local player from g_game as a connection would, without a connection.
class FuzzProtocolGame : public ProtocolGame
{
public:
    void connected() { onConnect(); }
};

void loadFixtures()
{
    fuzz::mountWorkDirectory("fuzz_game_protocol");
    g_lua.init();
    registerNetLuaFunctions();
    registerGameLuaFunctions();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    registerLocalPlayerLuaFunctions();
    // Containers and items raise their events on themselves too.
    registerItemLuaFunctions();
    registerContainerLuaFunctions();
    // The protocol raises its Lua events on itself, so its class must be known.
    g_lua.registerClass<FuzzProtocolGame, ProtocolGame>();
    g_things.init();
    g_map.init();
    g_game.init();

    datgen::DatFile dat;
    dat.counts[0] = 120;
    dat.counts[1] = 20;
    dat.counts[2] = 10;
    dat.counts[3] = 10;
    dat.at(0, 100).u16(0, 150);
    datgen::Layout layout;
    layout.clientVersion = 860;
    g_game.setClientVersion(layout.clientVersion);
    const std::string bytes = datgen::build(dat, layout);
    fuzz::writeFile("fuzz.dat", bytes);
    if(!g_things.loadDat("fuzz.dat"))
        std::abort();
    // As the client's own exit does: the events still scheduled (the texts' timers) are let go
    // before the leak check runs.
    std::atexit([] { g_dispatcher.shutdown(); });
}

void setSession(const uint8_t* header)
{
    const int version = kFirstVersion + (header[0] | header[1] << 8) % kVersionCount;
    g_game.setProtocolVersion(version);
    g_game.setClientVersion(version);
    for(int feature = 0; feature < static_cast<int>(kToggleBytes * 8); ++feature) {
        if(header[kVersionBytes + feature / 8] & (1 << (feature % 8))) {
            const auto id = static_cast<Qzc::GameFeature>(feature);
            g_game.setFeature(id, !g_game.getFeature(id));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = (loadFixtures(), true);
    (void)loaded;
    if(size < kHeaderBytes)
        return 0;
    fuzz::QuietStdout quiet;
    setSession(data);
    g_game.setLocalPlayer(LocalPlayerPtr(new LocalPlayer));

    const stdext::shared_object_ptr<FuzzProtocolGame> protocol(new FuzzProtocolGame);
    protocol->connected();
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(std::string(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes));
    protocol->parseMessage(msg);

    if(g_game.isOnline())
        g_game.processGameEnd();
    g_game.terminate();
    // Each input starts from the same session: the versions are set anew by the next input,
    // which also sets the version's own features (an unchanged version keeps them).
    g_game.setProtocolVersion(0);
    g_game.setClientVersion(0);
    // What the input scheduled runs on the map that still holds it; then what emptying the map
    // queued runs too, before the next input (or the exit's shutdown, after the statics are gone).
    fuzz::letHoursPass();
    g_map.clean();
    fuzz::letHoursPass();
    return 0;
}
