// The window's per-message cost and the key-repeat scan, through the fake native services.
#include <benchmark/benchmark.h>

#include <framework/core/clock.h>
#include <framework/platform/fake/fakenativeservices.h>
#include <framework/platform/win32window.h>
#include <framework/stdext/time.h>

namespace {

struct Window
{
    Window()
    {
        auto services = std::make_unique<FakeNativeServices>();
        fake = services.get();
        window.setNativeServices(std::move(services));
        window.init();
        window.setOnInputEvent([this](const InputEvent& event) { seen += event.type; });
    }
    ~Window() { window.terminate(); }

    WIN32Window window;
    FakeNativeServices* fake = nullptr;
    long long seen = 0;
};

// One pointer move: modifier refresh, wrap and clamp, the event record reused.
void BM_MouseMoveMessage(benchmark::State& state)
{
    Window w;
    int x = 0;
    for(auto _ : state) {
        w.fake->send(native::WM_MOUSEMOVE, 0, native::makeLParam(x, 100));
        x = (x + 7) & 511;
    }
    benchmark::DoNotOptimize(w.seen);
}
BENCHMARK(BM_MouseMoveMessage);

// A poll that drains queued key messages: down, character, up.
void BM_PollKeyMessages(benchmark::State& state)
{
    Window w;
    for(auto _ : state) {
        w.fake->post(native::WM_KEYDOWN, 'A', 0);
        w.fake->post(native::WM_CHAR, 'a', 0);
        w.fake->post(native::WM_KEYUP, 'A', native::KF_PREVIOUS_DOWN | native::KF_RELEASED);
        w.window.poll();
    }
    benchmark::DoNotOptimize(w.seen);
}
BENCHMARK(BM_PollKeyMessages);

// The repeat scan with many keys held, each scan due (the clock moves 30 ms a poll).
void BM_RepeatScanHeldKeys(benchmark::State& state)
{
    Window w;
    stdext::ticks_t now = 1000;
    stdext::setManualMicros(now * 1000);
    g_clock.update();
    for(int i = 0; i < state.range(0); ++i)
        w.fake->send(native::WM_KEYDOWN, 'A' + i, 0);
    for(auto _ : state) {
        now += 30;
        stdext::setManualMicros(now * 1000);
        g_clock.update();
        w.window.poll();
    }
    stdext::clearManualMicros();
    benchmark::DoNotOptimize(w.seen);
}
BENCHMARK(BM_RepeatScanHeldKeys)->Arg(1)->Arg(8)->Arg(26);

} // namespace
