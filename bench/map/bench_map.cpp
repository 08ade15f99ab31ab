#include <benchmark/benchmark.h>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>

namespace {

class BenchItem : public Item
{
};

class BenchCreature : public Creature
{
public:
    explicit BenchCreature(uint32 id) : m_id(id) {}
    uint32 getId() override { return m_id; }

private:
    uint32 m_id;
};

class BenchView : public MapView
{
public:
    void onTileUpdate(const Position& pos) override { benchmark::DoNotOptimize(pos); }
};

const Position kCentre(1000, 1000, 7);

// The 16 floors around the centre each hold a full screen of tiles with a ground item, and
// 500 known creatures stand among them; with `wide`, a square of 1M more tiles lies around.
void fillMap(bool wide)
{
    g_things.init();
    g_map.clean();
    g_map.init();
    g_map.setCentralPosition(kCentre);
    for(int z = 0; z < Map::kFloors; ++z)
        for(int y = -8; y <= 8; ++y)
            for(int x = -10; x <= 10; ++x)
                g_map.addThing(ThingPtr(new BenchItem), Position(kCentre.x + x, kCentre.y + y, static_cast<int16>(z)));
    for(uint32 id = 1; id <= 500; ++id) {
        const CreaturePtr creature(new BenchCreature(id));
        g_map.addCreature(creature);
        const int16 z = static_cast<int16>(id % 8);
        g_map.addThing(creature, Position(kCentre.x - 8 + id % 18, kCentre.y - 6 + id / 18 % 14, z));
    }
    if(wide) {
        for(int y = 0; y < 1024; ++y)
            for(int x = 0; x < 1024; ++x)
                g_map.getOrCreateTile(Position(500 + x, 500 + y, 8));
    }
}

// One step east and back per iteration: every known creature and every block is visited.
void BM_SetCentralPositionStep(benchmark::State& state)
{
    const bool keepTiles = state.range(0) != 0;
    const bool wide = state.range(1) != 0;
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, keepTiles);
    fillMap(wide);
    int step = 1;
    for(auto _ : state) {
        g_map.setCentralPosition(kCentre.translated(step, 0));
        g_dispatcher.poll();
        step = 1 - step;
    }
    g_map.clean();
    g_map.setCentralPosition(Position());
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, false);
}
BENCHMARK(BM_SetCentralPositionStep)
    ->ArgNames({"keepTiles", "million"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// Items put on and taken off one tile while two views hear every change.
void BM_AddRemoveChurn(benchmark::State& state)
{
    g_things.init();
    g_map.clean();
    const MapViewPtr first(new BenchView);
    const MapViewPtr second(new BenchView);
    g_map.addMapView(first);
    g_map.addMapView(second);
    const Position pos(100, 100, 7);
    g_map.addThing(ThingPtr(new BenchItem), pos);
    const ThingPtr thing(new BenchItem);
    for(auto _ : state) {
        g_map.addThing(thing, pos);
        g_map.removeThing(thing);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    g_map.removeMapView(first);
    g_map.removeMapView(second);
    g_map.clean();
}
BENCHMARK(BM_AddRemoveChurn);

} // namespace
