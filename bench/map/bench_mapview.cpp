/*
 * Times how long a map view takes to draw a filled map, once for a normal screen and once for a
 * very large view that may need several frames to scan. A fixture first brings up the GL context,
 * graphics, generated sprites and appearances, and the global map. The benchmark then fills that
 * map, points a view at the shared camera position and draws in the timed loop. Since the map,
 * graphics and sprite manager are globals, the fixture must outlive the view and take them down in
 * a fixed order.
 */
#include <optional>

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <bench/map/appearancebenchfixture.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/mapview.h>
#include <client/objects/item.h>
#include <client/objects/monster.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <tests/support/glcontext.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
const Position kCamera(1000, 1000, 7);

enum Look : uint16 { Ground = 100, Plant = 101, Lamp = 102 };

// A 1920 x 1080 headless context with graphics, one flat sprite under a ground (100), an item
// that hides nothing (101), a lamp (102) and creature look 1, and an empty map.
class ViewFixture
{
public:
    ViewFixture() : m_context(kScreenWidth, kScreenHeight)
    {
        // Without a context nothing global is started and m_things stays empty. The destructor
        // makes the same test, so the two stay in step.
        if(!m_context.isValid())
            return;
        g_graphics.init();
        g_graphics.resize(Size(kScreenWidth, kScreenHeight));
        m_things.emplace();
        tools::SprPlan plan;
        tools::SprSprite sprite;
        // One run from offset 0 with 1024 pixels fills the whole 32 x 32 sprite, leaving no
        // transparent part.
        sprite.runs = {{0, std::vector<tools::SprPixel>(1024, tools::SprPixel{90, 120, 60})}};
        plan.sprites = {sprite};
        m_things->dir().write("map.spr", tools::makeSpr(plan));
        g_sprites.loadSpr("map");
        datgen::DatFile file;
        // counts[0] takes the highest item id, 102, not the number of items, which is 3: item ids
        // here start at 100.
        file.counts[0] = Lamp;
        file.counts[1] = 1;
        file.at(0, Ground).u16(ThingAttrGround, 100).flag(ThingAttrFullGround);
        file.at(0, Plant);
        file.at(0, Lamp).light(ThingAttrLight, 4, 215);
        file.at(1, 1).group().patternX = 4;
        m_things->loadDat(file);
        g_map.init();
    }
    ~ViewFixture()
    {
        if(!m_context.isValid())
            return;
        // The map gives up its things while their types, sprites and graphics still exist. The
        // poll then runs events that are already due, and graphics ends last because the steps
        // before it may still release textures.
        g_map.clean();
        g_map.setCentralPosition(Position());
        g_dispatcher.poll();
        g_sprites.terminate();
        m_things.reset();
        g_graphics.terminate();
    }

    // Besides answering, this marks the run as skipped, so a caller must return on false before it
    // touches the map.
    bool valid(benchmark::State& state) const
    {
        if(!m_context.isValid())
            state.SkipWithError(m_context.error().c_str());
        return m_context.isValid();
    }

private:
    test::GlContext m_context;
    std::optional<AppearanceBenchFixture> m_things;
};

void fillFloor(int floor, uint16 look, int half)
{
    // Both ends are included, so the side is 2 * half + 1: half 12 gives 25 x 25 = 625 tiles, half
    // 66 gives 133 x 133 = 17,689.
    for(int y = -half; y <= half; ++y)
        for(int x = -half; x <= half; ++x)
            g_map.addThing(Item::create(look), Position(kCamera.x + x, kCamera.y + y, static_cast<int16>(floor)));
}

// Near view 15 x 11 shown over the whole screen: ground on the camera floor, items on the seven
// floors above, 100 creatures and 30 lamps around the camera; lights off (0) or on (1).
void BM_MapViewDrawNearView(benchmark::State& state)
{
    ViewFixture fixture;
    if(!fixture.valid(state))
        return;
    fillFloor(7, Ground, 12);
    for(int z = 0; z < 7; ++z)
        fillFloor(z, Plant, 12);
    // Offsets run from -7 to 7 across and from -5 to 1 down. Id 100 gives 100 % 15 - 7 = 3 and 100
    // / 15 % 11 - 5 = 1. No two ids up to 100 share a tile.
    for(uint32 id = 1; id <= 100; ++id) {
        const CreaturePtr creature(new Monster);
        creature->setId(id);
        creature->setHealthPercent(100);
        Outfit outfit;
        outfit.setId(1);
        creature->setOutfit(outfit);
        g_map.addCreature(creature);
        g_map.addThing(creature, kCamera.translated(static_cast<int>(id % 15) - 7, static_cast<int>(id / 15 % 11) - 5));
    }
    // Stepping the row by 7 modulo 11 scatters the lamps: i = 10 lands at (3, -1). Lamps i and i +
    // 15 share a column but differ in row, so all 30 tiles are distinct.
    for(int i = 0; i < 30; ++i)
        g_map.addThing(Item::create(Lamp), kCamera.translated(i % 15 - 7, i * 7 % 11 - 5));
    {
        const MapViewPtr view(new MapView);
        view->setCameraPosition(kCamera);
        view->setDrawLights(state.range(0) != 0);
        const Rect screen(0, 0, kScreenWidth, kScreenHeight);
        for(auto _ : state) {
            g_painter->clear(Color::black);
            view->draw(screen);
            // GL calls may return before the work is done. Waiting here charges the drawing to the
            // iteration that asked for it.
            glFinish();
        }
        state.counters["tiles"] = static_cast<double>(view->getCachedVisibleTiles().size());
    }
}
BENCHMARK(BM_MapViewDrawNearView)->ArgName("lights")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 129 x 129 huge view over a full floor: each iteration rebuilds the cache and draws until
// the scan is done; "frames" is how many frames that takes.
void BM_MapViewHugeViewScan(benchmark::State& state)
{
    ViewFixture fixture;
    if(!fixture.valid(state))
        return;
    // The 129-wide view reaches 64 tiles either side of the camera, so 66 leaves a margin of two
    // tiles.
    fillFloor(7, Ground, 66);
    int frames = 0;
    {
        const MapViewPtr view(new MapView);
        view->setVisibleDimension(Size(129, 129));
        view->setCameraPosition(kCamera);
        const Rect screen(0, 0, kScreenWidth, kScreenHeight);
        for(auto _ : state) {
            view->onTileUpdate(kCamera);
            // Progress is read only after a draw, so an iteration draws at least one frame even if
            // a single one completes the scan.
            do {
                view->draw(screen);
                ++frames;
            } while(view->getScanProgress() > 0);
            glFinish();
        }
    }
    // The total covers all iterations: 30 frames in 10 iterations reports 3. The next counter
    // inverts frames per second, so those 30 frames in 0.6 s report 0.02 s per frame.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["frameTime"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapViewHugeViewScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
