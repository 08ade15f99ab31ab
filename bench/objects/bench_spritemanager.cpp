/*
 * Measures two costs of the sprite manager: fetching the pictures of 100,000 ids, and loading a
 * file of about 60 MB. Each benchmark describes its file as a plan, and the fixture sets the game
 * features from that plan, writes the file and keeps its size. The benchmark itself calls the
 * loader, once before the loop in the first case and once a round in the second.
 */
#include <benchmark/benchmark.h>

#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/tempdir.h>
#include <tools/objects/sprgenerator.h>

#include <string>
#include <vector>

namespace {

// A sprite file in a fresh mounted directory, loaded with sprite alpha on, as current clients use.
class SprFixture
{
public:
    explicit SprFixture(const tools::SprPlan& plan)
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        // The features must match the plan before loadSpr runs, since they tell the reader the id
        // width and pixel format the file was written with.
        g_game.setFeature(Qzc::WideSpriteIds, plan.wideIds);
        g_game.setFeature(Qzc::SpriteAlpha, plan.alpha);
        const std::string bytes = tools::makeSpr(plan);
        m_dir.write("bench.spr", bytes);
        m_bytes = bytes.size();
    }
    ~SprFixture()
    {
        g_sprites.terminate();
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

    size_t bytes() const { return m_bytes; }

private:
    test::TempDir m_dir;
    size_t m_bytes = 0;
};

// 100,000 ids over 1,000 distinct striped sprites (a full 32 x 32 picture of runs each).
void BM_DecodeHundredThousandSprites(benchmark::State& state)
{
    constexpr uint32_t kDistinct = 1000;
    constexpr uint32_t kIds = 100000;
    tools::SprPlan plan;
    plan.wideIds = true;
    plan.alpha = true;
    for(uint32_t i = 0; i < kDistinct; ++i)
        plan.sprites.push_back(tools::makeStripedSprite(i));
    // The distinct sprites' data positions, reused by the remaining ids.
    const std::string base = tools::makeSpr(plan);
    std::vector<uint32_t> offsets;
    for(uint32_t i = 0; i < kDistinct; ++i) {
        uint32_t at = 0;
        // The offset table starts after 8 header bytes, with four little-endian bytes an entry.
        // The 99,000 entries added later push the data back by 396,000 bytes, so data at 4,008
        // moves to 400,008.
        for(int b = 0; b < 4; ++b)
            at |= static_cast<uint32_t>(static_cast<uint8_t>(base[8 + i * 4 + b])) << (8 * b);
        // Shifted by the table entries added below.
        offsets.push_back(at + (kIds - kDistinct) * 4);
    }
    for(uint32_t i = 0; i < kDistinct; ++i)
        plan.sprites[i].offset = offsets[i];
    // An alias brings no picture of its own; its table entry points at a distinct sprite's data.
    // Ids 1, 1,001 and 2,001 therefore share one picture.
    for(uint32_t i = kDistinct; i < kIds; ++i) {
        tools::SprSprite alias;
        alias.empty = true;
        alias.offset = offsets[i % kDistinct];
        plan.sprites.push_back(alias);
    }

    SprFixture fixture(plan);
    if(!g_sprites.loadSpr("bench.spr")) {
        state.SkipWithError("the sprite file did not load");
        return;
    }
    for(auto _ : state) {
        // Sums one alpha byte a sprite, that of the last pixel in the top row, so that every
        // picture is really read.
        size_t opaque = 0;
        for(int id = 1; id <= static_cast<int>(kIds); ++id)
            opaque += g_sprites.getSpriteImage(id)->getPixels()[31 * 4 + 3];
        benchmark::DoNotOptimize(opaque);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIds);
}
BENCHMARK(BM_DecodeHundredThousandSprites)->Unit(benchmark::kMillisecond);

// A file of about 60 MB: reading it whole into memory and its header.
void BM_LoadSpr60MB(benchmark::State& state)
{
    tools::SprPlan plan;
    plan.wideIds = true;
    plan.alpha = true;
    const tools::SprSprite sprite = tools::makeStripedSprite(1);
    // Builds a one-sprite file with narrow ids and takes off its 6 header bytes and 4-byte table
    // entry, leaving the data size. At 4,092 bytes a sprite, the count below would be 62,914,560 /
    // 4,096 = 15,360.
    const size_t perSprite = tools::makeSpr({0, false, true, {sprite}, std::nullopt}).size() - 6 - 4;
    const size_t count = (60u << 20) / (perSprite + 4);
    plan.sprites.assign(count, sprite);

    SprFixture fixture(plan);
    for(auto _ : state) {
        if(!g_sprites.loadSpr("bench.spr")) {
            state.SkipWithError("the sprite file did not load");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.bytes()));
    state.counters["megabytes"] = static_cast<double>(fixture.bytes()) / (1 << 20);
}
BENCHMARK(BM_LoadSpr60MB)->Unit(benchmark::kMillisecond);

} // namespace
