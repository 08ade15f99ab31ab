#include <benchmark/benchmark.h>

#include <chrono>

#include <GL/glew.h>

#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/image.h>
#include <framework/graphics/painterogl1.h>
#include <framework/graphics/texture.h>
#include <tests/support/glcallcounter.h>
#include <tests/support/glcontext.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRectsPerFrame = 10000;

// Graphics on a headless context, drawing into the window (the context's own buffer) or into
// an engine frame buffer of the window's size.
class PainterBench
{
public:
    enum Target { Window = 0, FrameBufferTarget = 1 };
    enum Draw { Textured = 0, Filled = 1 };

    PainterBench() : m_context(kWidth, kHeight)
    {
        if(!m_context.isValid())
            return;
        g_graphics.init();
        test::GlCallCounter::hookEntryPoints();
        g_graphics.resize(Size(kWidth, kHeight));
        g_painter->refreshState();
        for(int i = 0; i < 2; ++i)
            m_textures[i] = new Texture(ImagePtr(new Image(Size(32, 32))));
        if(g_graphics.canUseFBO()) {
            m_frameBuffer = g_framebuffers.createFrameBuffer();
            m_frameBuffer->resize(Size(kWidth, kHeight));
        }
    }
    ~PainterBench()
    {
        if(!m_context.isValid())
            return;
        m_textures[0] = m_textures[1] = nullptr;
        m_frameBuffer = nullptr;
        g_graphics.terminate();
    }
    bool isValid() const { return m_context.isValid(); }
    bool hasFrameBuffer() const { return m_frameBuffer != nullptr; }

    // Rects of one texture, or alternating between two (a bind per rect), or filled rects of
    // alternating colours.
    void frame(Target target, Draw draw, bool alternate = false)
    {
        if(target == FrameBufferTarget)
            m_frameBuffer->bind();
        g_painter->clear(Color::black);
        for(int i = 0; i < kRectsPerFrame; ++i) {
            const Rect dest((i * 7) % (kWidth - 32), (i * 13) % (kHeight - 32), 32, 32);
            if(draw == Filled) {
                g_painter->setColor(i % 2 ? Color::red : Color::blue);
                g_painter->drawFilledRect(dest);
            } else {
                g_painter->drawTexturedRect(dest, m_textures[alternate ? i % 2 : 0], Rect(0, 0, 32, 32));
            }
        }
        g_painter->setColor(Color::white);
        if(target == FrameBufferTarget)
            m_frameBuffer->release();
        glFinish();
    }

private:
    test::GlContext m_context;
    FrameBufferPtr m_frameBuffer;
    TexturePtr m_textures[2];
};

void BM_TexturedRects(benchmark::State& state)
{
    PainterBench bench;
    if(!bench.isValid() || !bench.hasFrameBuffer()) {
        state.SkipWithError("no headless GL context with frame buffers");
        return;
    }
    const bool alternate = state.range(0) != 0;
    test::GlCallCounter::reset();
    int64_t frames = 0;
    for(auto _ : state) {
        bench.frame(PainterBench::FrameBufferTarget, PainterBench::Textured, alternate);
        ++frames;
    }
    state.SetItemsProcessed(frames * kRectsPerFrame);
    state.counters["gl_calls_per_frame"] = double(test::GlCallCounter::total()) / double(frames);
    state.counters["binds_per_frame"] = double(test::GlCallCounter::count("glBindTexture")) / double(frames);
}
BENCHMARK(BM_TexturedRects)->Arg(0)->Arg(1)->ArgName("alternate")->Unit(benchmark::kMillisecond);

// The same frame through the OpenGL 1 and the OpenGL 2 painter in turn, into the window or an
// engine frame buffer, of textured or filled rects; the counter is the OpenGL 2 painter's time
// over the OpenGL 1 painter's.
void BM_PainterRatio(benchmark::State& state)
{
    const auto target = static_cast<PainterBench::Target>(state.range(0));
    const auto draw = static_cast<PainterBench::Draw>(state.range(1));
    PainterBench bench;
    if(!bench.isValid() || !g_graphics.isPainterEngineAvailable(Graphics::PainterEngineOpenGL2)) {
        state.SkipWithError("no headless GL context with OpenGL 2.0");
        return;
    }
    if(target == PainterBench::FrameBufferTarget && !bench.hasFrameBuffer()) {
        state.SkipWithError("no frame buffers");
        return;
    }
    // A fresh context compiles the driver's code for each painter's draws on their first
    // frame: one frame of each, untimed, keeps that out of the figures.
    for(const Graphics::PainterEngine engine : {Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2}) {
        g_graphics.selectPainterEngine(engine);
        bench.frame(target, draw);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration opengl1{}, opengl2{};
    bool openGL1First = true;
    for(auto _ : state) {
        // The painters take turns at going first, so that neither always follows the other.
        const Graphics::PainterEngine first =
            openGL1First ? Graphics::PainterEngineOpenGL1 : Graphics::PainterEngineOpenGL2;
        const Graphics::PainterEngine second =
            openGL1First ? Graphics::PainterEngineOpenGL2 : Graphics::PainterEngineOpenGL1;
        openGL1First = !openGL1First;
        for(const Graphics::PainterEngine engine : {first, second}) {
            g_graphics.selectPainterEngine(engine);
            const Clock::time_point start = Clock::now();
            bench.frame(target, draw);
            (engine == Graphics::PainterEngineOpenGL1 ? opengl1 : opengl2) += Clock::now() - start;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRectsPerFrame);
    state.counters["ogl2_over_ogl1"] = double(opengl2.count()) / double(opengl1.count());
}
BENCHMARK(BM_PainterRatio)
    ->ArgNames({"framebuffer", "filled"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
