#include <benchmark/benchmark.h>

#include <vector>

#include <client/client.h>
#include <client/objects/creature.h>
#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>

namespace {

// The client's Lua interface on a fresh state.
void openClientLua()
{
    g_lua.init();
    g_app.registerLuaFunctions();
    Client::registerLuaFunctions();
}

// A list of 1,000 creatures handed to Lua as one table, from a bound function that returns it.
void BM_PushCreatureList(benchmark::State& state)
{
    openClientLua();
    std::vector<CreaturePtr> creatures;
    for(int i = 0; i < 1000; ++i)
        creatures.push_back(CreaturePtr(new Creature));
    g_lua.bindGlobalFunction("creatures", [&creatures] { return creatures; });
    g_lua.loadBuffer("return function() return #creatures() end", "=bench");
    g_lua.safeCall(0, 1);
    const int call = g_lua.ref();
    for(auto _ : state) {
        g_lua.getRef(call);
        g_lua.safeCall(0, 1);
        benchmark::DoNotOptimize(g_lua.popInteger());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    g_lua.unref(call);
    g_lua.closeLuaState();
}
BENCHMARK(BM_PushCreatureList)->Unit(benchmark::kMicrosecond);

// One Creature.create from Lua, arguments included.
void BM_CreateCreatureFromLua(benchmark::State& state)
{
    openClientLua();
    g_lua.loadBuffer("return function() return Creature.create(1, 2, 3) end", "=bench");
    g_lua.safeCall(0, 1);
    const int call = g_lua.ref();
    for(auto _ : state) {
        g_lua.getRef(call);
        g_lua.safeCall(0, 1);
        g_lua.pop();
    }
    state.SetItemsProcessed(state.iterations());
    g_lua.unref(call);
    g_lua.closeLuaState();
}
BENCHMARK(BM_CreateCreatureFromLua);

} // namespace
