#include <benchmark/benchmark.h>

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

void BM_LoadDat(benchmark::State& state)
{
    DatFixture fixture;
    const size_t bytes = fixture.write("game.dat", datgen::build(gameSizedFile(), kLayout));
    for(auto _ : state) {
        if(!g_things.loadDat("game.dat"))
            state.SkipWithError("the file did not load");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * (35000 + 1500 + 200 + 100));
}
BENCHMARK(BM_LoadDat)->Unit(benchmark::kMillisecond);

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
