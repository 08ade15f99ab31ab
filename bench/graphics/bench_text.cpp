/*
 * Measures two costs of text: wrapping a long chat text, and redrawing 2000 labels whose text and
 * place stay the same. Both benchmarks build a TextBench, which sets up graphics and loads a font
 * from a glyph sheet it has just generated, and both give up with an error if there is no GL
 * context. The bench works through the global graphics and resource managers, starting them in its
 * constructor and terminating them in its destructor, so anything that uses its font has to be
 * gone before it is.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <framework/core/resourcemanager.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/cachedtext.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/pngencoder.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>
#include <tests/support/glcallcounter.h>
#include <tests/support/glcontext.h>
#include <tests/support/tempdir.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;
constexpr int kNamesPerFrame = 2000;

// Graphics on a headless context and a font whose glyph sheet (widths 3 to 7 by code) lives in
// a temporary directory mounted in the resource manager.
class TextBench
{
public:
    // Without a valid context this returns before anything is started and the font stays null, so
    // callers must check isValid() before using font().
    TextBench() : m_context(kWidth, kHeight)
    {
        if(!m_context.isValid())
            return;
        g_graphics.init();
        test::GlCallCounter::hookEntryPoints();
        g_graphics.resize(Size(kWidth, kHeight));
        g_painter->refreshState();

        // The sheet has to be on disk and its directory mounted before the font is loaded. The
        // font description itself is parsed from the string; no bench.qzfont is written.
        writeSheet(m_dir.file("sheet.png"));
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.dir());
        std::istringstream description("Font\n  name: bench\n  texture: sheet\n  height: 12\n  glyph-size: 8 12\n"
                                       "  spacing: 1 2\n  space-width: 4\n");
        m_font = BitmapFontPtr(new BitmapFont("bench"));
        m_font->load(QZMLDocument::parse(description, "/bench.qzfont")->at("Font"));
    }
    ~TextBench()
    {
        if(!m_context.isValid())
            return;
        // The font is released while graphics is still up. The members are destroyed after this
        // body in reverse order, so the GL context goes last.
        m_font = nullptr;
        g_graphics.terminate();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }
    bool isValid() const { return m_context.isValid(); }
    const BitmapFontPtr& font() const { return m_font; }

private:
    static void writeSheet(const std::string& path)
    {
        // 16 columns by 14 rows hold the 224 glyphs in a sheet of 128 x 168 pixels.
        const int sheetWidth = kCellWidth * 16;
        const int sheetHeight = kCellHeight * 14;
        std::vector<uint8_t> pixels(size_t(sheetWidth) * sheetHeight * 4, 0);
        for(int i = 0; i < 224; ++i) {
            // Glyph 20 lies in row 1, column 4 and is 3 wide, so it fills x 32 to 34 and y 12 to
            // 23 with opaque white. At 7 wide, a glyph still leaves one clear column in its cell.
            const int width = 3 + i % 5;
            for(int y = i / 16 * kCellHeight; y < (i / 16 + 1) * kCellHeight; ++y)
                for(int x = i % 16 * kCellWidth; x < i % 16 * kCellWidth + width; ++x)
                    std::fill_n(&pixels[(size_t(y) * sheetWidth + x) * 4], 4, uint8_t(255));
        }
        std::ofstream out(path, std::ios::binary);
        save_png(out, uint32_t(sheetWidth), uint32_t(sheetHeight), 4, pixels.data());
    }

    test::GlContext m_context;
    test::TempDir m_dir;
    BitmapFontPtr m_font;
};

// About 4 KB of chat: words of 1 to 12 letters, now and then one of 40 that must be hyphenated.
std::string chatText()
{
    std::mt19937 random(7);
    std::string text;
    // The size is checked between words, so the text can overshoot by one; without its last space
    // it ends up at 4095 to 4135 bytes.
    while(text.size() < 4096) {
        const int length = random() % 50 == 0 ? 40 : 1 + int(random() % 12);
        for(int i = 0; i < length; ++i)
            text += char('a' + random() % 26);
        text += ' ';
    }
    text.pop_back();
    return text;
}

void BM_WrapChatText(benchmark::State& state)
{
    TextBench bench;
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const std::string text = chatText();
    for(auto _ : state)
        benchmark::DoNotOptimize(bench.font()->wrapText(text, 300));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WrapChatText)->Unit(benchmark::kMicrosecond);

// Creature names drawn every frame where they were: after the first frame nothing is laid out.
void BM_CachedTextDrawUnchanged(benchmark::State& state)
{
    TextBench bench;
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Declared after bench and so destroyed before it, while graphics is still running.
    std::vector<CachedText> names(kNamesPerFrame);
    std::vector<Rect> places;
    for(int i = 0; i < kNamesPerFrame; ++i) {
        names[i].setFont(bench.font());
        names[i].setText("Creature " + std::to_string(i));
        // The moduli keep each 100 x 14 box inside the window: label 20 lands at 740 % 700 = 40
        // and 1060 % 586 = 474.
        places.emplace_back((i * 37) % (kWidth - 100), (i * 53) % (kHeight - 14), 100, 14);
    }
    for(int i = 0; i < kNamesPerFrame; ++i)
        names[i].draw(places[i]);

    // Reset after the untimed first draw, so its layout work stays out of the per-frame count.
    test::GlCallCounter::reset();
    int64_t frames = 0;
    for(auto _ : state) {
        g_painter->clear(Color::black);
        for(int i = 0; i < kNamesPerFrame; ++i)
            names[i].draw(places[i]);
        // Waits for the GL to finish, so a frame's drawing is charged to its own iteration.
        glFinish();
        ++frames;
    }
    state.SetItemsProcessed(frames * kNamesPerFrame);
    state.counters["gl_calls_per_frame"] = double(test::GlCallCounter::total()) / double(frames);
}
BENCHMARK(BM_CachedTextDrawUnchanged)->Unit(benchmark::kMillisecond);

} // namespace
