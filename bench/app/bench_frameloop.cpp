#include <benchmark/benchmark.h>

#include <framework/core/graphicalapplication.h>
#include <tests/support/calllog.h>
#include <tests/app/testwindow.h>

// One turn of the frame loop on a headless GL context with an unlimited frame rate: the loop's
// own cost (poll of every subsystem, pane choice, counters, clock) per frame.
static void BM_FrameLoopTurn(benchmark::State& state)
{
    static TestWindow window;
    static bool started = false;
    if(!started) {
        g_app.setWindow(&window);
        std::vector<std::string> args{"bench_app"};
        g_app.init(args);
        started = true;
    }
    window.show();
    g_app.setBackgroundPaneMaxFps(0);
    g_app.setForegroundPaneMaxFps(0);
    for(auto _ : state)
        g_app.frameLoopTurn();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLoopTurn);
