#include <benchmark/benchmark.h>

#include <bench/map/appearancebenchfixture.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <framework/core/eventdispatcher.h>

namespace {


class BenchView : public MapView
{
public:
    void onTileUpdate(const Position& pos) override { benchmark::DoNotOptimize(pos); }
};

const Position kCentre(1000, 1000, 7);

// g_things with a ground item (100) and creature look 128 over a fresh directory, a Lua
// state for the creatures' events.
class MapFixture : public AppearanceBenchFixture
{
public:
    MapFixture()
    {
        datgen::DatFile file;
        file.counts[0] = 100;
        file.counts[1] = 128;
        file.at(0, 100).u16(ThingAttrGround, 100);
        loadDat(file);
        g_map.init();
    }
    ~MapFixture()
    {
        g_map.clean();
        g_map.setCentralPosition(Position());
        g_dispatcher.poll();
    }
};

// The 16 floors around the centre each hold a full screen of tiles with a ground item, and
// 500 known creatures stand among them; with `wide`, a square of 1M more tiles lies around.
void fillMap(bool wide)
{
    g_map.setCentralPosition(kCentre);
    for(int z = 0; z < Map::kFloors; ++z)
        for(int y = -8; y <= 8; ++y)
            for(int x = -10; x <= 10; ++x)
                g_map.addThing(Item::create(100), Position(kCentre.x + x, kCentre.y + y, static_cast<int16>(z)));
    for(uint32 id = 1; id <= 500; ++id) {
        const CreaturePtr creature(new Creature);
        creature->setId(id);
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
    MapFixture fixture;
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, keepTiles);
    fillMap(wide);
    int step = 1;
    for(auto _ : state) {
        g_map.setCentralPosition(kCentre.translated(step, 0));
        g_dispatcher.poll();
        step = 1 - step;
    }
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
    MapFixture fixture;
    const MapViewPtr first(new BenchView);
    const MapViewPtr second(new BenchView);
    g_map.addMapView(first);
    g_map.addMapView(second);
    const Position pos(100, 100, 7);
    g_map.addThing(Item::create(100), pos);
    const ThingPtr thing = Item::create(100);
    for(auto _ : state) {
        g_map.addThing(thing, pos);
        g_map.removeThing(thing);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    g_map.removeMapView(first);
    g_map.removeMapView(second);
}
BENCHMARK(BM_AddRemoveChurn);

} // namespace
