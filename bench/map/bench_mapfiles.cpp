// The map files and the spawns file at scale: a map of 1,000 x 1,000 tiles with a ground and
// two items on each, and a spawns file placing 10,000 creatures.
#include <benchmark/benchmark.h>

#include <bench/map/appearancebenchfixture.h>
#include <client/game/game.h>
#include <client/map/creaturemanager.h>
#include <client/map/map.h>
#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <tools/items/itemsgenerator.h>
#include <tools/mapdata/xmlgenerator.h>

#include <iostream>
#include <sstream>

namespace {

// Tiles along each side, so a filled map has 1,000,000 tiles and 3,000,000 items.
constexpr int kSide = 1000;

// Appearances 100 (ground) to 102 with item types 1100 to 1102 over them, a Lua state for the
// creatures' events, and the map; one for each benchmark, gone before the program ends.
class MapFileFixture : public AppearanceBenchFixture
{
public:
    MapFileFixture()
    {
        datgen::DatFile dat;
        dat.counts[0] = 102;
        dat.counts[1] = 1;
        dat.at(0, 100).u16(ThingAttrGround, 100);
        // The appearances are loaded before the item types, which refer to them by client id:
        // server id 1100 stands over appearance 100.
        loadDat(dat);
        itemsgen::QzbFile qzb;
        for(uint16 id = 100; id <= 102; ++id)
            qzb.items.push_back(itemsgen::ItemTypeNode().serverId(id + 1000).clientId(id));
        dir().write("items.qzb", itemsgen::buildQzb(qzb));
        g_things.loadQzb("items.qzb");
        g_map.init();
    }
    // Runs before the base destructor, so the map's things and the creatures are released while
    // g_things and the Lua state still exist.
    ~MapFileFixture()
    {
        g_map.clean();
        g_creatures.terminate();
    }

    // Starts from an empty map and covers x and y from 1000 to 1999 on floor 7, with the ground
    // item placed first on each tile.
    void fillMap()
    {
        g_map.clean();
        for(int x = 0; x < kSide; ++x) {
            for(int y = 0; y < kSide; ++y) {
                const Position pos(1000 + x, 1000 + y, 7);
                for(const int id : {100, 101, 102})
                    g_map.addThing(Item::create(id), pos);
            }
        }
    }
};

void BM_SaveQzbm(benchmark::State& state)
{
    MapFileFixture fixture;
    // Filling takes place outside the loop, so the three iterations time saving alone, each to the
    // same file name.
    fixture.fillMap();
    for(auto _ : state)
        g_map.saveQzbm("bench.qzbm");
}
BENCHMARK(BM_SaveQzbm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadQzbm(benchmark::State& state)
{
    MapFileFixture fixture;
    fixture.fillMap();
    // The file has to be written before the loop, whose first step empties the map it is made
    // from.
    g_map.saveQzbm("bench.qzbm");
    for(auto _ : state) {
        state.PauseTiming();
        // Each load must begin with an empty map; the cost of freeing the previous tiles is kept
        // out of the timing.
        g_map.clean();
        state.ResumeTiming();
        g_map.loadQzbm("bench.qzbm");
    }
    // The loop does not look at how the load went, so this counter shows it: a complete load
    // leaves 1,000,000 tiles.
    state.counters["tiles"] = static_cast<double>(g_map.getTiles().size());
}
BENCHMARK(BM_LoadQzbm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveQzcm(benchmark::State& state)
{
    MapFileFixture fixture;
    fixture.fillMap();
    for(auto _ : state)
        g_map.saveQzcm("bench.qzcm");
}
BENCHMARK(BM_SaveQzcm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadQzcm(benchmark::State& state)
{
    MapFileFixture fixture;
    fixture.fillMap();
    // As in the QZBM benchmark, the input is saved from the full map before the first clean.
    g_map.saveQzcm("bench.qzcm");
    for(auto _ : state) {
        state.PauseTiming();
        g_map.clean();
        state.ResumeTiming();
        g_map.loadQzcm("bench.qzcm");
    }
    state.counters["tiles"] = static_cast<double>(g_map.getTiles().size());
}
BENCHMARK(BM_LoadQzcm)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 spawns of 100 creatures each, one creature a tile.
void BM_LoadSpawns(benchmark::State& state)
{
    MapFileFixture f;
    f.dir().write("rat.xml", mapgen::creatureFile("monster", "Rat", {{"type", "1"}}));
    f.dir().write("monsters.xml", mapgen::monstersList({"rat"}));
    g_creatures.loadMonsters("monsters.xml");
    std::vector<mapgen::SpawnArea> spawns;
    for(int i = 0; i < 100; ++i) {
        // The centres stand 20 squares apart in a 10 by 10 grid: spawn 37 is at (1140, 1060).
        // Creature offsets run from -5 to 4, so neighbouring spawns share no tile; creature 37 has
        // the offset (2, -2).
        mapgen::SpawnArea area{1000 + (i % 10) * 20, 1000 + (i / 10) * 20, 7, 5, {}};
        for(int c = 0; c < 100; ++c)
            area.creatures.push_back(
                {"monster",
                 {{"name", "rat"}, {"x", std::to_string(c % 10 - 5)}, {"y", std::to_string(c / 10 - 5)}, {"z", "7"}}});
        spawns.push_back(area);
    }
    f.dir().write("spawns.xml", mapgen::spawnsFile(spawns));
    std::stringstream discard;
    // Text printed to std::cout during the loop goes into the string stream instead of among the
    // benchmark's results.
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());
    for(auto _ : state) {
        state.PauseTiming();
        g_map.clean();
        // A manager of its own each time: a manager reads spawns once.
        CreatureManager manager;
        // The spawns name their creature "rat", so the new manager is given the monster list
        // first, with the timer stopped.
        manager.loadMonsters("monsters.xml");
        state.ResumeTiming();
        manager.loadSpawns("spawns.xml");
        state.PauseTiming();
        manager.terminate();
        state.ResumeTiming();
    }
    // Put back before discard is destroyed, or std::cout would be left pointing at a dead buffer.
    std::cout.rdbuf(previous);
}
BENCHMARK(BM_LoadSpawns)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
