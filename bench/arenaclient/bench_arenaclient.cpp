/*
 * Measures what the arena costs to draw on a headless GL context of 1920 x 1080. Each benchmark
 * builds an ArenaBench, which brings up the engine's global services and the arena over pictures,
 * styles and fonts written to a temporary folder, and takes them down at its end. Two benchmarks
 * draw a whole frame, one of a filled match and one of the interface alone, so the two can be
 * compared; the third draws just the overhead layer over a very large track store. Each timed
 * iteration ends in glFinish, so the time includes the drawing and not only the queueing of
 * commands.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include <client/arena/arenaclient.h>
#include <client/arena/arenadraw.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/pngencoder.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>
#include <tests/support/glcontext.h>
#include <tests/support/stubwindow.h>
#include <tests/support/tempdir.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class BenchWindow : public StubWindow
{
public:
    BenchWindow() { m_size = Size(kWidth, kHeight); }
};

std::string flatPng(int width, int height, const Color& color)
{
    std::vector<uint8> pixels;
    for(int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {color.r(), color.g(), color.b(), color.a()});
    std::ostringstream out;
    save_png(out, uint32_t(width), uint32_t(height), 4, pixels.data());
    return out.str();
}

// Graphics on a 1920 x 1080 headless context, the arena started with flat pictures and one
// font under every arena font name, in a match with side panels.
class ArenaBench
{
public:
    // The order matters: the window is set before the graphics start, the search path is added
    // before anything is loaded from it, and Lua is up before the interface's functions are
    // registered. Without a valid context nothing is started and ok() returns false.
    ArenaBench() : m_context(kWidth, kHeight)
    {
        if(!m_context.isValid())
            return;
        g_app.setWindow(&m_window);
        g_graphics.init();
        g_graphics.resize(Size(kWidth, kHeight));
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.dir());
        g_textures.init();
        g_lua.init();
        registerUiLuaFunctions();
        g_ui.init();
        // The files must exist before the style, the font and the arena's textures are loaded from
        // them.
        writeAssets();
        g_ui.importStyle("/styles");
        g_fonts.importFont("/fonts/bench");
        g_fonts.setDefaultFont("bench");
        ArenaClient::start();
        arenaPreloadTextures();
    }
    // Takes down the arena first, then the services under it, and does nothing if the constructor
    // stopped early. The window pointer is cleared because m_window dies with this object. The
    // library may call a benchmark function several times, so each ArenaBench has to leave the
    // globals ready for the next.
    ~ArenaBench()
    {
        if(!m_context.isValid())
            return;
        ArenaClient::shutdown();
        g_ui.terminate();
        g_lua.closeLuaState();
        g_fonts.clearFonts();
        g_textures.terminate();
        g_resources.terminate();
        g_graphics.terminate();
        g_app.setWindow(nullptr);
    }
    bool ok() const { return m_context.isValid() && g_arena; }

private:
    void writeAssets()
    {
        m_dir.write("styles.qzui", "Panel < UIWidget\n");
        // Indentation makes the tree: four slots, each holding rank, upgrade and a button, and the
        // button holding icon, sweep, number and state.
        std::string bar = "UIWidget\n";
        for(int n = 1; n <= 4; ++n) {
            bar += "  UIWidget\n    id: slot" + std::to_string(n) + "\n";
            for(const char* id : {"rank", "upgrade"})
                bar += "    UIWidget\n      id: " + std::string(id) + "\n";
            bar += "    UIWidget\n      id: button\n";
            for(const char* id : {"icon", "sweep", "number", "state"})
                bar += "      UIWidget\n        id: " + std::string(id) + "\n";
        }
        m_dir.write("arena-hud/abilitybar.qzui", bar);
        // 128 x 140 pixels hold 16 x 14 glyph cells of 8 x 10; every font file below shares this
        // one sheet.
        m_dir.write("fonts/sheet.png", flatPng(128, 140, Color::white));
        const std::string font = "  texture: sheet\n  height: 10\n  glyph-size: 8 10\n";
        m_dir.write("fonts/bench.qzfont", "Font\n  name: bench\n" + font);
        for(const char* name :
            {"verdana-11px-rounded", "verdana-11px-antialised", "sans-bold-16px", "terminus-14px-bold"})
            m_dir.write(std::string("fonts/") + name + ".qzfont", std::string("Font\n  name: ") + name + "\n" + font);
        for(const char* name : {"panel",
                                "panel-compact",
                                "header-rule",
                                "pip-heart",
                                "pip-heart-shield",
                                "pip-heart-empty",
                                "icon-swords",
                                "icon-shield",
                                "icon-speed",
                                "icon-multi",
                                "icon-ricochet",
                                "icon-swift",
                                "icon-mystery",
                                "icon-hp",
                                "slot-shield",
                                "slot-speed",
                                "slot-ricochet",
                                "icon-speed-2x",
                                "icon-ricochet-2x",
                                "glow-shield",
                                "ring",
                                "shadow",
                                "vignette",
                                "glow-double",
                                "button-danger",
                                "button-secondary",
                                "glow-white",
                                "overhead-haste",
                                "overhead-shield",
                                "count-3"})
            m_dir.write(std::string("arena-ui/") + name + ".png", flatPng(32, 32, Color(90, 120, 200, 200)));
    }

    test::GlContext m_context;
    test::TempDir m_dir;
    BenchWindow m_window;
};

// Both fighters get the same well-filled record, with 3 of 6 hp, a speed boost and three passives,
// so that neither side is measured with empty fields.
ArenaNet::MatchPlayer matchPlayer(uint32_t slot)
{
    ArenaNet::MatchPlayer player;
    player.slot = slot;
    player.alive = true;
    player.hp = 3;
    player.hpCap = 6;
    player.effects = 3;
    player.speedBoostMs = 9000;
    player.passives = {{3, 2}, {5, 1}, {6, 3}};
    return player;
}

// A track flying east with the given number of bounce segments, 10 ms apart.
ArenaTrack flyingTrack(uint64_t startMs, int segments)
{
    ArenaTrack track;
    track.opening.startMs = startMs;
    track.opening.endMs = UINT32_MAX;
    track.segments.reserve(segments);
    for(int i = 0; i < segments; ++i) {
        ArenaTrackSegment segment;
        segment.timeMs = static_cast<double>(startMs + 10 * i);
        segment.sample.startMs = startMs + 10 * i;
        segment.sample.x = 32000 + i;
        segment.sample.y = 32000;
        segment.sample.vx = 64;
        segment.sample.pointX = segment.sample.x;
        segment.sample.pointY = segment.sample.y;
        // Kinds run from 0 to 8 without 4, which becomes 5: nine segments in a row get 0, 1, 2, 3,
        // 5, 5, 6, 7, 8.
        segment.sample.kind = static_cast<uint8_t>(i % 9 == 4 ? 5 : i % 9);
        track.segments.push_back(segment);
    }
    return track;
}

// Puts a match straight into the arena's public state, with no server: fighters, pickups, 32
// tracks of 8 segments, status lines and the open forfeit dialog. It expects a freshly started
// arena, because pickups and status lines are appended and would double on a second call.
void fillMatch(ArenaClient& arena)
{
    arena.inMatch = true;
    arena.localSlot = 1;
    arena.playerNames = {"Hero", "Rival"};
    arena.mapTitle = "THE PIT";
    arena.lastMatchState.players = {matchPlayer(1), matchPlayer(2)};
    for(uint32_t i = 0; i < 16; ++i) {
        ArenaNet::Pickup pickup;
        pickup.id = i;
        // Kinds go from 1 to 7 and begin again, so pickup 7 has kind 1; even ids are available and
        // odd ones have 3000 ms to go.
        pickup.kind = static_cast<uint8_t>(1 + i % 7);
        pickup.x = 32000 + 40 * i;
        pickup.y = 32000;
        pickup.available = i % 2 == 0;
        pickup.respawnMs = i % 2 == 0 ? 0 : 3000;
        arena.lastMatchState.pickups.push_back(pickup);
    }
    for(uint64_t key = 1; key <= 32; ++key)
        arena.tracks.tracks()[key] = flyingTrack(0, 8);
    for(int i = 0; i < 3; ++i)
        arena.statusHistory.push_back({"A status line " + std::to_string(i), 1, 0, UINT64_MAX, ""});
    arena.forfeitDialogOpen = true;
}

void BM_ArenaMatchFrame(benchmark::State& state)
{
    ArenaBench bench;
    if(!bench.ok()) {
        state.SkipWithError("no GL context or arena");
        return;
    }
    fillMatch(*g_arena);
    for(auto _ : state) {
        g_painter->clear(Color::black);
        g_arena->render();
        glFinish();
    }
}
BENCHMARK(BM_ArenaMatchFrame)->Unit(benchmark::kMillisecond);

// The same frame without the arena: only the interface.
void BM_FrameWithoutArena(benchmark::State& state)
{
    // The arena is started here too, but fillMatch() is not called, so no match is set up in it.
    ArenaBench bench;
    if(!bench.ok()) {
        state.SkipWithError("no GL context or arena");
        return;
    }
    for(auto _ : state) {
        g_painter->clear(Color::black);
        g_ui.render(Fw::BothPanes);
        glFinish();
    }
}
BENCHMARK(BM_FrameWithoutArena)->Unit(benchmark::kMillisecond);

// The overhead layer over the fullest store: the flashes of each track are found by time.
void BM_OverheadLayerFullStore(benchmark::State& state)
{
    ArenaBench bench;
    if(!bench.ok()) {
        state.SkipWithError("no GL context or arena");
        return;
    }
    ArenaClient& arena = *g_arena;
    arena.inMatch = true;
    const int tracks = static_cast<int>(state.range(0));
    const int segments = static_cast<int>(state.range(1));
    // With the registered arguments this makes 2048 tracks of 4096 segments, 8,388,608 segments in
    // all, built before the timed loop.
    for(int key = 1; key <= tracks; ++key)
        arena.tracks.tracks()[key] = flyingTrack(0, segments);
    // Server time and render time in the middle of every track, 200 ms after a bounce.
    arena.localSlot = 1;
    arena.snapshots.reset(1, 10);
    ArenaNet::Snapshot snapshot;
    snapshot.seq = 1;
    snapshot.serverTimeMs = 10 * segments;
    ArenaNet::SnapshotPlayer player;
    player.slot = 1;
    player.streamId = 10;
    player.revision = 1;
    snapshot.players = {player};
    arena.snapshots.push(snapshot, 0);
    // Halfway along the tracks and between two segments: 10 * 4096 / 2 + 5 = 20485, which is 5 ms
    // after segment 2048 and 5 ms before segment 2049. It is set by hand because drawOverhead() is
    // called directly, without render().
    arena.sampledTime = 10.0 * segments / 2 + 5;
    for(auto _ : state) {
        arena.drawOverhead(1000, 1000, 0, 0, 2.0f);
        glFinish();
    }
    // Read from the store and not from the argument, so it shows how many tracks are still there
    // after the drawing.
    state.counters["tracks"] = static_cast<double>(arena.tracks.tracks().size());
}
BENCHMARK(BM_OverheadLayerFullStore)->Args({2048, 4096})->Unit(benchmark::kMillisecond);

} // namespace
