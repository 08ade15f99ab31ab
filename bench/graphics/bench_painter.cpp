#include <benchmark/benchmark.h>

#include <chrono>

#include <GL/glew.h>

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

// Graphics on a headless context, drawing into a frame-buffer object of the screen's size.
class PainterBench
{
public:
    PainterBench() : m_context(kWidth, kHeight)
    {
        if(!m_context.isValid())
            return;
        g_graphics.init();
        test::GlCallCounter::hookEntryPoints();
        glGenTextures(1, &m_target);
        glBindTexture(GL_TEXTURE_2D, m_target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
        g_graphics.resize(Size(kWidth, kHeight));
        g_painter->refreshState();
        for(int i = 0; i < 2; ++i)
            m_textures[i] = new Texture(ImagePtr(new Image(Size(32, 32))));
    }
    ~PainterBench()
    {
        if(!m_context.isValid())
            return;
        m_textures[0] = m_textures[1] = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteTextures(1, &m_target);
        g_graphics.terminate();
    }
    bool isValid() const { return m_context.isValid(); }

    // Rects of one texture, or alternating between two (a bind per rect).
    void frame(bool alternate)
    {
        g_painter->clear(Color::black);
        for(int i = 0; i < kRectsPerFrame; ++i) {
            const Rect dest((i * 7) % (kWidth - 32), (i * 13) % (kHeight - 32), 32, 32);
            g_painter->drawTexturedRect(dest, m_textures[alternate ? i % 2 : 0], Rect(0, 0, 32, 32));
        }
        glFinish();
    }

private:
    test::GlContext m_context;
    GLuint m_framebuffer = 0;
    GLuint m_target = 0;
    TexturePtr m_textures[2];
};

void BM_TexturedRects(benchmark::State& state)
{
    PainterBench bench;
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool alternate = state.range(0) != 0;
    test::GlCallCounter::reset();
    int64_t frames = 0;
    for(auto _ : state) {
        bench.frame(alternate);
        ++frames;
    }
    state.SetItemsProcessed(frames * kRectsPerFrame);
    state.counters["gl_calls_per_frame"] = double(test::GlCallCounter::total()) / double(frames);
    state.counters["binds_per_frame"] = double(test::GlCallCounter::count("glBindTexture")) / double(frames);
}
BENCHMARK(BM_TexturedRects)->Arg(0)->Arg(1)->ArgName("alternate")->Unit(benchmark::kMillisecond);

// The same frame through the OpenGL 1 and the OpenGL 2 painter in turn; the counter is the
// OpenGL 2 painter's time over the OpenGL 1 painter's.
void BM_PainterRatio(benchmark::State& state)
{
    PainterBench bench;
    if(!bench.isValid() || !g_graphics.isPainterEngineAvailable(Graphics::PainterEngineOpenGL2)) {
        state.SkipWithError("no headless GL context with OpenGL 2.0");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration opengl1{}, opengl2{};
    for(auto _ : state) {
        for(const Graphics::PainterEngine engine : {Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2}) {
            g_graphics.selectPainterEngine(engine);
            const Clock::time_point start = Clock::now();
            bench.frame(false);
            (engine == Graphics::PainterEngineOpenGL1 ? opengl1 : opengl2) += Clock::now() - start;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRectsPerFrame);
    state.counters["ogl2_over_ogl1"] = double(opengl2.count()) / double(opengl1.count());
}
BENCHMARK(BM_PainterRatio)->Unit(benchmark::kMillisecond);

} // namespace
