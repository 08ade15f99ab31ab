#include <benchmark/benchmark.h>

#include <chrono>

#include <GL/glew.h>

#include <framework/core/graphicalapplication.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>
#include <tests/app/testwindow.h>
#include <tests/support/manualclock.h>

namespace {

// What an idle client shows: the map's pane a full-screen fill with a grid of tiles over it,
// the interface's pane a few panels of buttons along the edges.
class IdleScreenWidget : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane pane) override
    {
        if(pane & Fw::BackgroundPane) {
            g_painter->setColor(Color(20, 60, 20, 255));
            g_painter->drawFilledRect(Rect(0, 0, 800, 600));
            g_painter->setColor(Color(40, 90, 40, 255));
            for(int y = 0; y < 600; y += 32)
                for(int x = 0; x < 800; x += 32)
                    g_painter->drawFilledRect(Rect(x + 1, y + 1, 30, 30));
        }
        if(pane & Fw::ForegroundPane) {
            for(int panel = 0; panel < 4; ++panel) {
                const Rect area(panel < 2 ? 0 : 640, (panel % 2) * 300, 160, 300);
                g_painter->setColor(Color(60, 60, 70, 230));
                g_painter->drawFilledRect(area);
                g_painter->setColor(Color(150, 150, 160, 255));
                for(int button = 0; button < 12; ++button)
                    g_painter->drawBoundingRect(Rect(area.x() + 8, area.y() + 8 + button * 24, 144, 20), 1);
            }
        }
    }
};

// The application started once on a test window of 800 x 600 with the widget above. Each swap
// waits for the drawing, as a real one would, and moves the manual clock on by a frame at 60 per
// second, so every turn draws a frame and the loop never sleeps.
class FrameLoopBench
{
public:
    static FrameLoopBench& instance()
    {
        static FrameLoopBench bench;
        return bench;
    }

    bool isValid() const { return m_window.glContext() && m_window.glContext()->isValid(); }

    // One turn at the given pane limits, with the foreground cache allowed or not.
    void turn(int backgroundMaxFps, int foregroundMaxFps, bool cacheAllowed)
    {
        g_graphics.featureSwitches().cacheBackbuffer = cacheAllowed;
        g_app.setBackgroundPaneMaxFps(backgroundMaxFps);
        g_app.setForegroundPaneMaxFps(foregroundMaxFps);
        g_app.frameLoopTurn();
    }

private:
    FrameLoopBench() : m_clock(1000)
    {
        g_app.setWindow(&m_window);
        std::vector<std::string> args{"bench_app"};
        g_app.init(args);
        if(!isValid())
            return;
        m_window.show();
        m_window.setOnSwap([this] {
            glFinish();
            m_clock.advance(17);
        });
        g_ui.getRootWidget()->setRect(Rect(0, 0, 800, 600));
        g_lua.registerClass<IdleScreenWidget, UIWidget>();
        const UIWidgetPtr screen(new IdleScreenWidget);
        screen->setRect(Rect(0, 0, 800, 600));
        g_ui.getRootWidget()->addChild(screen);
    }

    ManualClock m_clock;
    TestWindow m_window;
};

// One turn of the frame loop on a headless GL context at unlimited pane rates: the poll of every
// subsystem, the pane choice, both panes of the idle screen drawn, the counters and the clock.
void BM_FrameLoopTurn(benchmark::State& state)
{
    FrameLoopBench& bench = FrameLoopBench::instance();
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for(auto _ : state)
        bench.turn(0, 0, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLoopTurn)->Unit(benchmark::kMicrosecond);

// The idle screen's frame with both panes at 60 per second, where the foreground is due in every
// frame, against the same frame with the foreground cache switched off; `vs_cache_off` is the
// first's time over the second's.
void BM_IdleFrameEqualRates(benchmark::State& state)
{
    FrameLoopBench& bench = FrameLoopBench::instance();
    if(!bench.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration cacheAllowed{}, cacheOff{};
    for(auto _ : state) {
        for(const bool allowed : {true, false}) {
            const Clock::time_point start = Clock::now();
            bench.turn(60, 60, allowed);
            (allowed ? cacheAllowed : cacheOff) += Clock::now() - start;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["vs_cache_off"] = double(cacheAllowed.count()) / double(cacheOff.count());
}
BENCHMARK(BM_IdleFrameEqualRates)->Unit(benchmark::kMicrosecond);

} // namespace
