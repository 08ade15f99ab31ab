#include <benchmark/benchmark.h>

#include <vector>

#include <client/objects/creatureluafunctions.h>
#include <client/objects/monster.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <client/map/map.h>
#include <framework/core/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <tests/support/manualclock.h>

namespace {

// Counts the walk updates, each of which is one dispatcher event.
class CountedWalker : public Monster
{
public:
    void nextWalkUpdate() override
    {
        ++s_updates;
        Monster::nextWalkUpdate();
    }
    static inline int64_t s_updates = 0;
};

// 300 creatures stepping back and forth on a row of tiles, one frame of 16 ms per iteration:
// the per-frame cost of their walk events, and those events per second.
void BM_CreaturesWalking(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ManualClock clock(1000);
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_lua.registerClass<CountedWalker, Monster>();
    g_things.init();

    std::vector<CreaturePtr> creatures;
    for(int i = 0; i < count; ++i) {
        const Position home(100 + (i % 30) * 2, 100 + i / 30, 7);
        // Tiles without a ground: every step is on ground speed 100.
        for(int dx = -1; dx <= 2; ++dx)
            g_map.getOrCreateTile(home.translated(dx, 0));
        const CreaturePtr creature(new CountedWalker);
        creature->setSpeed(static_cast<uint16>(200 + i % 100));
        creature->setPosition(home);
        creatures.push_back(creature);
    }

    CountedWalker::s_updates = 0;
    for(auto _ : state) {
        for(const CreaturePtr& creature : creatures) {
            if(creature->isWalking())
                continue;
            const Position from = creature->getPosition();
            const Position to = from.translated(creature->getDirection() == Qzc::East ? -1 : 1, 0);
            creature->setPosition(to);
            creature->walk(from, to);
        }
        clock.advance(16);
        g_dispatcher.poll();
    }
    state.counters["events"] =
        benchmark::Counter(static_cast<double>(CountedWalker::s_updates), benchmark::Counter::kIsRate);

    for(const CreaturePtr& creature : creatures)
        creature->terminateWalk();
    creatures.clear();
    clock.advance(1000);
    g_dispatcher.poll();
    g_map.clean();
    g_things.terminate();
    g_lua.closeLuaState();
}
BENCHMARK(BM_CreaturesWalking)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
