#include <benchmark/benchmark.h>

#include <client/client.h>
#include <client/game/game.h>
#include <client/objects/localplayer.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/framehooks.h>
#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>
#include <framework/net/netluafunctions.h>
#include <bench/net/tlsbenchworkdir.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/manualclock.h>
#include <tools/net/fakegameserver/fakegameserver.h>

namespace {

// Window input handed to the Lua key handler keys.onKey, as a module's key binding would be.
class LuaKeyHandler : public FrameHooks
{
public:
    void onFocusChange(bool) override {}
    bool onInputEvent(const InputEvent&) override
    {
        g_lua.callGlobalField("keys", "onKey");
        return true;
    }
    bool onWindowClose() override { return false; }
    bool ownsFrame() override { return false; }
    void poll() override {}
    void render() override {}
};

// One g_game.walk from a key handler to the step's message handed to the connection, per call:
// the session logged in over TLS to the fake game server, the player on a tile the client does
// not know (so each step is sent without a prediction), and the step's lock run out between
// calls. The server's decoded log shows afterwards that every step left.
void BM_WalkFromKeyHandler(benchmark::State& state)
{
    const TlsBenchWorkDir workDir;
    if(!workDir.ok()) {
        state.SkipWithError("no test certificates");
        return;
    }
    fgs::FakeGameServer::Options options;
    options.session.protocolVersion = 1000;
    options.session.clientVersion = 0;
    options.certFile = workDir.certFile();
    options.keyFile = workDir.keyFile();
    fgs::FakeGameServer server(options);

    g_lua.init();
    registerNetLuaFunctions();
    Client::registerLuaFunctions();
    g_lua.loadBuffer("keys = {} function keys.onKey() g_game.walk(1) end", "=bench");
    g_lua.safeCall(0, 0);
    g_things.init();
    g_game.init();
    g_game.setProtocolVersion(1000);
    g_game.loginWorld("1", "secret", "World", "127.0.0.1", server.port(), "Hero", "", "");
    nettest::pumpUntil([] { return g_game.getProtocolGame()->isConnected(); });
    ManualClock clock(stdext::millis());
    // The player's walk timer runs from its creation: its first step may go once a step's time passed.
    clock.advance(3000);
    g_game.processGameStart();
    LuaKeyHandler handler;
    g_app.setFrameHooks(&handler);
    if(!g_game.isOnline() || !g_game.getProtocolGame()->isConnected()) {
        state.SkipWithError("no session");
    } else {
        g_game.getLocalPlayer()->setPosition(Position(100, 100, 7));
        g_game.getLocalPlayer()->setSpeed(220);
        const InputEvent event;
        for(auto _ : state) {
            clock.advance(1000);
            g_app.handleInputEvent(event);
        }
        // The login, the fight modes of the game start, then one step per call.
        const size_t expected = 2 + static_cast<size_t>(state.iterations());
        if(!nettest::pumpUntil([&] { return server.logLineCount() == expected; }, 60000))
            state.SkipWithError("not every step was sent");
        state.SetItemsProcessed(state.iterations());
    }

    g_app.setFrameHooks(nullptr);
    g_game.forceLogout();
    g_game.terminate();
    server.stop();
    nettest::pumpFor(20);
    g_things.terminate();
    g_lua.closeLuaState();
}
BENCHMARK(BM_WalkFromKeyHandler)->Unit(benchmark::kMicrosecond);

} // namespace
