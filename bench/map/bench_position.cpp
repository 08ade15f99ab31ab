/*
 * Measures filling a hash map with about a million neighbouring positions and then looking each of
 * them up, which shows how well the position hash spreads keys that differ by small steps.
 */
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include <client/map/position.h>

namespace {

// A million positions as the map keeps them: a block of floors around the centre.
std::vector<Position> positions()
{
    std::vector<Position> list;
    // 16 floors of 256 x 256 make 1,048,576 positions, exactly 1 << 20, so the list never regrows.
    list.reserve(1 << 20);
    for(int z = 0; z < 16; ++z)
        for(int y = 0; y < 256; ++y)
            for(int x = 0; x < 256; ++x)
                list.emplace_back(32000 + x, 32000 + y, static_cast<int16_t>(z));
    return list;
}

void BM_PositionHashInsertAndFind(benchmark::State& state)
{
    const std::vector<Position> keys = positions();
    for(auto _ : state) {
        std::unordered_map<Position, int> map;
        map.max_load_factor(1.0f);
        for(size_t i = 0; i < keys.size(); ++i)
            map.emplace(keys[i], static_cast<int>(i));
        int64_t sum = 0;
        // Every key was inserted above, so the result of find needs no check.
        for(const Position& key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_PositionHashInsertAndFind)->Unit(benchmark::kMillisecond);

} // namespace
