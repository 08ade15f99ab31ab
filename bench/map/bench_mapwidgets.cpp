/*
 * Times the drawing of two kinds of interface widget, item slots and progress overlays, laid out
 * as a 10 x 10 grid. A world object starts the resource, Lua, graphics, font and appearance
 * globals on files it generates itself, and stops them when it goes out of scope. The benchmarks
 * build their widgets inside that lifetime and hand them to one shared loop, which draws them into
 * an off-screen buffer and finally destroys them. The world must therefore be created before the
 * widgets and checked for readiness first.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <sstream>
#include <string>
#include <vector>

#include <client/game/game.h>
#include <client/map/mapwidgetluafunctions.h>
#include <client/map/uiitem.h>
#include <client/map/uiprogressrect.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/pngencoder.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <tests/support/glcontext.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace {

constexpr int kSide = 10;
constexpr int kSlot = 34;
constexpr int kOverlays = 100;
constexpr uint16 kStackable = 100;

// Digits of 8 x 10 cells, opaque over 5 columns.
std::string digitSheet()
{
    // The sheet has 16 cells of 8 pixels across and 14 cells of 10 pixels down.
    const int width = 128, height = 140;
    std::vector<uint8> pixels(size_t(width) * height * 4, 0);
    for(int code = '0'; code <= '9'; ++code) {
        // Cells are numbered from character code 32. '0' is 48, so its index 16 gives column 0 of
        // row 1, at pixel (0, 10); '9' has index 25 and starts at (72, 10).
        const int cellX = (code - 32) % 16 * 8, cellY = (code - 32) / 16 * 10;
        for(int y = cellY; y < cellY + 10; ++y)
            for(int x = cellX; x < cellX + 5; ++x)
                std::fill_n(&pixels[(size_t(y) * width + x) * 4], 4, uint8(255));
    }
    // The image is encoded into memory, so the caller can write it like any other generated file.
    std::ostringstream out;
    save_png(out, uint32_t(width), uint32_t(height), 4, pixels.data());
    return out.str();
}

// A headless context with graphics, Lua, a default font and one stackable item appearance of
// a solid sprite, all in a fresh directory; torn down in reverse.
class WidgetWorld
{
public:
    WidgetWorld() : m_context(800, 600)
    {
        if(!m_context.isValid())
            return;
        // The resource manager comes first because the font and appearance loads below look up
        // their files through its search path.
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        registerUiLuaFunctions();
        registerMapWidgetLuaFunctions();
        g_things.init();
        g_graphics.init();
        g_graphics.resize(Size(800, 600));
        g_game.setClientVersion(1000);
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);
        // Both files must exist before the import. The description names its texture "sheet", and
        // the font is later selected by its inner name "digits", not by its file name.
        m_dir.write("fonts/sheet.png", digitSheet());
        m_dir.write("fonts/digits.qzfont", "Font\n  name: digits\n  texture: sheet\n  height: 10\n"
                                           "  glyph-size: 8 10\n  spacing: 1 0\n");
        g_fonts.importFont("/fonts/digits");
        g_fonts.setDefaultFont("digits");
        tools::SprPlan plan;
        tools::SprSprite sprite;
        sprite.runs = {{0, std::vector<tools::SprPixel>(1024, tools::SprPixel{180, 120, 40})}};
        plan.sprites = {sprite};
        m_dir.write("items.spr", tools::makeSpr(plan));
        datgen::DatFile dat;
        dat.counts[0] = kStackable;
        dat.at(0, kStackable).flag(5);
        m_dir.write("items.dat", datgen::build(dat, datgen::Layout()));
        // The appearance file is tried only if the sprites loaded. If either load fails, m_ready
        // stays false and isReady() tells the benchmark to skip.
        m_ready = g_sprites.loadSpr("items") && g_things.loadDat("items");
    }
    ~WidgetWorld()
    {
        if(!m_context.isValid())
            return;
        // This runs even when the loads failed, since the globals were started anyway. The search
        // path is removed while the resource manager is still up, and the context, being the first
        // member, is destroyed after this body and after the directory.
        g_things.terminate();
        g_sprites.terminate();
        g_fonts.clearFonts();
        g_graphics.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }
    bool isReady() const { return m_context.isValid() && m_ready; }

private:
    test::GlContext m_context;
    test::TempDir m_dir;
    bool m_ready = false;
};

// Draws the widgets' foreground pane into a frame buffer each frame, finished on the driver.
template<typename W>
void drawFrames(benchmark::State& state, const std::vector<stdext::shared_object_ptr<W>>& widgets)
{
    // The target is 10 * 34 = 340 pixels square, exactly the area of the grid.
    const FrameBufferPtr target = g_framebuffers.createFrameBuffer();
    target->resize(Size(kSide * kSlot, kSide * kSlot));
    for(auto _ : state) {
        // The clear has to follow the bind, or it would wipe whichever target was bound before
        // instead of this one.
        target->bind();
        g_painter->clear(Color::black);
        for(const auto& widget : widgets)
            widget->drawSelf(Fw::ForegroundPane);
        target->release();
        glFinish();
    }
    // Items are widgets, so the reported rate is widgets drawn per second rather than frames.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(widgets.size()));
    // Destruction happens outside the timed loop and while the caller's world is still alive. The
    // callers must not use their widgets after this.
    for(const auto& widget : widgets)
        widget->destroy();
}

// A 10 x 10 grid of inventory slots, each with a stack count and a rarity frame.
void BM_ItemSlotGrid(benchmark::State& state)
{
    WidgetWorld world;
    if(!world.isReady()) {
        state.SkipWithError("no headless GL context or appearance files");
        return;
    }
    std::vector<UIItemPtr> slots;
    for(int i = 0; i < kSide * kSide; ++i) {
        const UIItemPtr slot(new UIItem);
        // Slot 57 is in column 7 of row 5, so it starts at pixel (238, 170).
        slot->setRect(Rect(i % kSide * kSlot, i / kSide * kSlot, kSlot, kSlot));
        slot->setItemId(kStackable);
        // Counts stay within 2 to 99: i = 97 gives 99 and i = 98 starts again at 2. No slot holds
        // a single item.
        slot->setItemCount(2 + i % 98);
        // The item is dereferenced directly, so the id must be set first. Rarities cycle through
        // 1, 2 and 3.
        slot->getItem()->setRarity(static_cast<uint8>(1 + i % 3));
        slots.push_back(slot);
    }
    drawFrames(state, slots);
}
BENCHMARK(BM_ItemSlotGrid)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 100 cooldown overlays at progresses spread over 0..100.
void BM_ProgressOverlays(benchmark::State& state)
{
    WidgetWorld world;
    if(!world.isReady()) {
        state.SkipWithError("no headless GL context or appearance files");
        return;
    }
    std::vector<UIProgressRectPtr> overlays;
    // The count equals kSide * kSide. Raising it alone would place further rows below the
    // 340-pixel target.
    for(int i = 0; i < kOverlays; ++i) {
        const UIProgressRectPtr overlay(new UIProgressRect);
        overlay->setRect(Rect(i % kSide * kSlot, i / kSide * kSlot, kSlot, kSlot));
        overlay->setBackgroundColor(Color(0, 0, 0, 160));
        // The overlays take the values 0, 1, 2 and so on to 99, so one frame covers nearly the
        // whole range of fill shapes.
        overlay->setPercent(static_cast<float>(i));
        overlays.push_back(overlay);
    }
    drawFrames(state, overlays);
}
BENCHMARK(BM_ProgressOverlays)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
