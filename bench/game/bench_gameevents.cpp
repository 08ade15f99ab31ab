/*
 * Times g_game.processTalk with a Lua handler on the receiving end; the Lua state is set up before
 * the timed loop and closed after it.
 */
#include <benchmark/benchmark.h>

#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <framework/lua/luainterface.h>

namespace {

// 10,000 speech events, each into a Lua handler that keeps a count.
void BM_ProcessTalkIntoLua(benchmark::State& state)
{
    g_lua.init();
    registerGameLuaFunctions();
    g_lua.loadBuffer("talks = 0 g_game.onTalk = function(name, level, mode, text, channel, pos) talks = talks + 1 end",
                     "=bench");
    // Runs the loaded chunk, which sets the handler; it must come before the first event.
    g_lua.safeCall(0, 0);
    const Position position(32000, 32000, 7);
    for(auto _ : state) {
        for(int i = 0; i < 10000; ++i)
            g_game.processTalk("Speaker", 100, 1, "a line of speech", 0, position);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    g_lua.closeLuaState();
}
BENCHMARK(BM_ProcessTalkIntoLua)->Unit(benchmark::kMillisecond);

} // namespace
