#include <benchmark/benchmark.h>

#include <bench/baselinetime.h>
#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/graphics.h>
#include <framework/lua/luainterface.h>
#include <tests/support/glcontext.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

const datgen::Layout kLayout{1094, true, true, true};

// g_things over a fresh mounted directory, under the layout of a current client.
class DatFixture
{
public:
    DatFixture()
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        g_things.init();
        g_game.setClientVersion(kLayout.clientVersion);
        g_game.setFeature(Qzc::WideSpriteIds, kLayout.wideSpriteIds);
        g_game.setFeature(Qzc::SpriteAlpha, false);
        g_game.setFeature(Qzc::AnimatorBlocks, kLayout.animatorBlocks);
        g_game.setFeature(Qzc::CreatureFrameGroups, kLayout.creatureFrameGroups);
    }
    ~DatFixture()
    {
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

    size_t write(const std::string& name, const std::string& bytes)
    {
        m_dir.write(name, bytes);
        return bytes.size();
    }

private:
    test::TempDir m_dir;
};

// The lists of a current game: items with a few attributes and one or two phases, creatures
// with an idle and a walking group, animated effects and missiles in nine directions.
datgen::DatFile gameSizedFile()
{
    datgen::DatFile file;
    for(int id = 100; id < 35100; ++id) {
        datgen::Appearance& item = file.at(0, id);
        item.u16(0, 150).flag(id % 7 == 0 ? 5 : 2).u16(29, 1100);
        if(id % 5 == 0)
            item.group().phases = 2;
    }
    for(int id = 1; id <= 1500; ++id) {
        datgen::Appearance& outfit = file.at(1, id);
        outfit.groups.resize(2);
        for(datgen::FrameGroup& group : outfit.groups) {
            group.layers = 2;
            group.patternX = 4;
        }
        outfit.groups[1].type = 1;
        outfit.groups[1].phases = 3;
    }
    for(int id = 1; id <= 200; ++id)
        file.at(2, id).group().phases = 8;
    for(int id = 1; id <= 100; ++id) {
        file.at(3, id).group().patternX = 3;
        file.at(3, id).group().patternY = 3;
    }
    return file;
}

// The baseline of a load: the same file read whole and walked by a plain loop over its bytes,
// in the record layout of kLayout (codes of version 1000 and up), summing what it reads.
class PlainDatWalk
{
public:
    explicit PlainDatWalk(const std::string& bytes) : m_bytes(bytes) {}

    // The sum of the values read; 0 when the bytes end early.
    uint64_t walk()
    {
        m_at = 0;
        m_sum = u32();
        uint16_t counts[4];
        for(uint16_t& count : counts)
            count = u16();
        for(int category = 0; category < 4; ++category) {
            for(int id = category == 0 ? 100 : 1; id <= counts[category]; ++id)
                record(category == 1);
        }
        return m_at <= m_bytes.size() ? m_sum : 0;
    }

private:
    void record(bool creature)
    {
        for(uint8_t code = u8(); code != 255 && m_at < m_bytes.size(); code = u8())
            payload(code == 16 ? 253 : code > 16 ? code - 1 : code);
        const int groups = creature ? u8() : 1;
        for(int i = 0; i < groups; ++i) {
            if(creature)
                u8();
            group();
        }
    }
    void payload(int held)
    {
        switch(held) {
        case 0:
        case 8:
        case 9:
        case 25:
        case 28:
        case 29:
        case 32:
        case 34: m_sum += u16(); break;
        case 21:
        case 24: m_sum += u32(); break;
        case 33:
            m_sum += u32() + u16();
            m_at += u16();
            m_sum += u32();
            break;
        default: ++m_sum; break;
        }
    }
    void group()
    {
        const uint64_t width = u8(), height = u8();
        if(width > 1 || height > 1)
            u8();
        const uint64_t perPhase = width * height * u8() * u8() * u8() * u8();
        const uint64_t phases = u8();
        if(phases > 1)
            m_at += 6 + 8 * phases;
        for(uint64_t i = 0; i < perPhase * phases; ++i)
            m_sum += u32();
    }
    uint8_t u8() { return m_at < m_bytes.size() ? static_cast<uint8_t>(m_bytes[m_at++]) : (m_at++, 0); }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return static_cast<uint32_t>(u16() | static_cast<uint32_t>(u16()) << 16); }

    const std::string& m_bytes;
    size_t m_at = 0;
    uint64_t m_sum = 0;
};

// The load and its baseline take turns, so that both see the same load of a shared machine.
// A load over the appearances of the last one (a reload), or into an empty manager (the first
// load of a session): the one before it is then dropped untimed.
void loadDat(benchmark::State& state, bool intoEmpty)
{
    using clock = std::chrono::steady_clock;
    DatFixture fixture;
    const size_t bytes = fixture.write("game.dat", datgen::build(gameSizedFile(), kLayout));
    clock::duration load{}, plain{};
    for(auto _ : state) {
        if(intoEmpty) {
            g_things.terminate();
            g_things.init();
        }
        const auto t0 = clock::now();
        if(!g_things.loadDat("game.dat"))
            state.SkipWithError("the file did not load");
        const auto t1 = clock::now();
        const std::string read = g_resources.readFileContents("game.dat");
        if(PlainDatWalk(read).walk() == 0)
            state.SkipWithError("the plain walk ran past the end");
        load += t1 - t0;
        plain += clock::now() - t1;
    }
    state.counters["vs_plain"] = double(load.count()) / double(std::max<clock::rep>(1, plain.count()));
    state.counters["plain_ms"] = perIteration(plain, 1e-3);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * (35000 + 1500 + 200 + 100));
}

void BM_LoadDat(benchmark::State& state)
{
    loadDat(state, false);
}
BENCHMARK(BM_LoadDat)->Unit(benchmark::kMillisecond);

void BM_LoadDatIntoEmpty(benchmark::State& state)
{
    loadDat(state, true);
}
BENCHMARK(BM_LoadDatIntoEmpty)->Unit(benchmark::kMillisecond);

// The texture of a 2 x 2 outfit with 4 x 3 x 2 patterns and 5 layers: the hitch of its first
// draw. Each round reads the appearance anew (not timed) so its texture is built again.
void BM_FirstOutfitTexture(benchmark::State& state)
{
    test::GlContext context(64, 64);
    if(!context.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    DatFixture fixture;
    g_graphics.init();

    datgen::DatFile file;
    datgen::FrameGroup& group = file.at(1, 1).group();
    group.width = group.height = 2;
    group.realSize = 64;
    group.layers = 5;
    group.patternX = 4;
    group.patternY = 3;
    group.patternZ = 2;
    fixture.write("outfit.dat", datgen::build(file, kLayout));
    tools::SprPlan plan;
    plan.wideIds = true;
    for(uint32_t i = 0; i < group.spriteCount(kLayout); ++i)
        plan.sprites.push_back(tools::makeStripedSprite(i));
    fixture.write("outfit.spr", tools::makeSpr(plan));
    g_sprites.loadSpr("outfit.spr");

    for(auto _ : state) {
        state.PauseTiming();
        g_things.loadDat("outfit.dat");
        const ThingTypePtr outfit = g_things.getThingType(1, ThingCategoryCreature);
        state.ResumeTiming();
        benchmark::DoNotOptimize(outfit->getTexture(0).get());
    }
    g_things.terminate();
    g_graphics.terminate();
}
BENCHMARK(BM_FirstOutfitTexture)->Unit(benchmark::kMillisecond);

} // namespace
