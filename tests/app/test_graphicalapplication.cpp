#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include <GL/glew.h>

#include <framework/core/graphicalapplication.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/particlemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/crashhandler.h>
#include <tests/support/calllog.h>
#include <tests/support/faulthandler.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>
#include <framework/stdext/cast.h>
#include <tests/app/loggingframehooks.h>
#include <tests/app/testwindow.h>
#include <tests/support/manualclock.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>

namespace {

using Calls = std::vector<std::string>;

// The network's poll is the real one and leaves no note; NetworkCompletionsRunInTheApplicationsPoll checks it.
// So is the sound manager's, which does nothing with audio off.
const Calls kPoll = {"window.poll"};

Calls concat(std::initializer_list<Calls> parts)
{
    Calls all;
    for(const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Calls pollWithArena()
{
    return concat({kPoll, {"arena.poll"}});
}

using Pixel = std::array<uint8, 4>;

Pixel rgba(const Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}

// What a widget of the interface draws: the background pane paints the top half blue over
// the root's black, the foreground pane a red square on the blue and a green one on the black.
void drawPanes(Fw::DrawPane pane)
{
    CallLog::record("widget.draw " + std::to_string(static_cast<int>(pane)));
    if(pane & Fw::BackgroundPane) {
        g_painter->setColor(Color::blue);
        g_painter->drawFilledRect(Rect(0, 0, 800, 300));
    }
    if(pane & Fw::ForegroundPane) {
        g_painter->setColor(Color::red);
        g_painter->drawFilledRect(Rect(100, 100, 50, 50));
        g_painter->setColor(Color::green);
        g_painter->drawFilledRect(Rect(100, 400, 50, 50));
    }
}

// One point of each colour of drawPanes, read at the swap.
std::vector<Pixel> probeFrame()
{
    std::vector<Pixel> probes;
    for(const Point& point : {Point(10, 10), Point(10, 500), Point(120, 120), Point(120, 420)})
        probes.push_back(test::GlContext::pixel(point.x, point.y, 600));
    return probes;
}

const Calls kPresent = {"arena.render", "window.swapBuffers"};

} // namespace

// A widget of the interface that draws the panes above.
class PaneWidget : public UIWidget
{
public:
    void drawSelf(Fw::DrawPane pane) override { drawPanes(pane); }
};

// The whole life of the application against a test window, logging frame hooks and real graphics: start, the
// first polls, the four ways of drawing a frame, a window close that the scripts accept, and
// the stop. The cached foreground laid over the background shows the same pixels as both
// panes drawn at once.
TEST(GraphicalApplication, StartFrameLoopAndStopTrace)
{
    ManualClock clock(10000);
    TestWindow window;
    g_app.setWindow(&window);
    g_graphics.featureSwitches().cacheBackbuffer = true;
    std::vector<std::vector<Pixel>> frames;
    window.setOnSwap([&frames] { frames.push_back(probeFrame()); });
    CallLog::setRecording(true);

    std::vector<std::string> args{"test_app"};
    const std::uintptr_t before = test::faultHandler();
    g_app.init(args);
    // The crash handler is the platform's own: it took over the fatal faults.
    const std::uintptr_t after = test::faultHandler();
    EXPECT_NE(after, 0u);
    EXPECT_NE(after, before);
    EXPECT_EQ(CallLog::take(), (Calls{"window.init", "window.hide"}));
    // The manager sizes the root to g_window, which this test does not use.
    g_ui.getRootWidget()->setRect(Rect(0, 0, 800, 600));
    g_lua.registerClass<PaneWidget, UIWidget>();
    const UIWidgetPtr paneWidget(new PaneWidget);
    paneWidget->setRect(Rect(0, 0, 800, 600));
    g_ui.getRootWidget()->addChild(paneWidget);
    ASSERT_TRUE(window.glContext()->isValid()) << window.glContext()->error();
    ASSERT_TRUE(g_graphics.isInitialized());
    ASSERT_NE(g_painter, nullptr);
    // Mesa offers OpenGL 2.0, so the client draws through the shader painter.
    EXPECT_EQ(g_graphics.getPainterEngine(), Graphics::PainterEngineOpenGL2);
    EXPECT_EQ(g_painter->getResolution(), Size(800, 600));
    EXPECT_EQ(g_graphics.getViewportSize(), Size(800, 600));
    ASSERT_TRUE(g_graphics.canCacheBackbuffer());
    EXPECT_EQ(g_app.getForegroundPaneMaxFps(), 60);
    EXPECT_EQ(g_app.getBackgroundPaneMaxFps(), 60);
    EXPECT_EQ(g_app.getPresentationMode(), "limit");

    // Scripts note their events in the same log.
    g_lua.bindGlobalFunction("note", [](const std::string& text) { CallLog::record("lua " + text); });
    g_lua.loadBuffer(R"(
        function g_app.onRun() note("onRun") end
        function g_app.onClose() note("onClose " .. tostring(g_app.isOnInputEvent())) end
        function g_app.onExit() note("onExit") return true end
        function g_app.onTerminate() note("onTerminate") end
        g_window.onFocusChange = function(focused) note("onFocusChange " .. tostring(focused)) end
    )",
                     "@trace");
    g_lua.safeCall(0, 0);

    LoggingFrameHooks arena;
    g_app.setFrameHooks(&arena);
    // Every background frame may draw; the foreground keeps its own rate of 60.
    g_app.setBackgroundPaneMaxFps(0);

    // An effect without systems has finished: the particles' poll after the window's drops it.
    test::TempDir particlesDir;
    particlesDir.write("glow.qzps", "Effect\n  name: glow\n");
    ASSERT_TRUE(g_resources.addSearchPath(particlesDir.dir()));
    ASSERT_TRUE(g_particles.importParticle("/glow"));
    ASSERT_TRUE(g_particles.createEffect("glow"));

    const auto noAction = [](TestWindow&) {};
    // Before the window is shown, and after.
    window.queuePollAction([](TestWindow&) { EXPECT_EQ(g_particles.getEffects().size(), 1u); });
    window.queuePollAction([](TestWindow&) { EXPECT_TRUE(g_particles.getEffects().empty()); });
    // Frame 1: the resize asked for a repaint, so the foreground is due and goes into the cache.
    window.queuePollAction(noAction);
    // Frame 2: same time, foreground not due: the background with the cache.
    window.queuePollAction(noAction);
    // Frame 3: no cache: both panes at once.
    window.queuePollAction([](TestWindow&) { g_graphics.featureSwitches().cacheBackbuffer = false; });
    // Frame 4: the cache is possible again, but the panes have one rate, so the foreground is
    // due in every background frame: both panes at once.
    window.queuePollAction([&clock](TestWindow&) {
        g_graphics.featureSwitches().cacheBackbuffer = true;
        g_app.setBackgroundPaneMaxFps(60);
        clock.advance(20);
    });
    // Frame 5: the arena owns the frame while the foreground is due: no pane is drawn.
    window.queuePollAction([&clock, &arena](TestWindow&) {
        g_app.setBackgroundPaneMaxFps(0);
        arena.setOwnsFrame(true);
        clock.advance(20);
    });
    // Frame 6: focus, input and a window close; the arena still owns the frame and asked for a
    // repaint, so this frame counts as a foreground frame too.
    window.queuePollAction([](TestWindow& w) {
        w.fireFocusChange(true);
        InputEvent event;
        event.type = Fw::KeyDown;
        w.fireInputEvent(event);
        w.fireClose();
    });

    g_app.run();
    EXPECT_FALSE(g_app.isRunning());
    EXPECT_FALSE(g_app.isStopping());

    const Calls expected = concat({
        pollWithArena(),
        {"window.show"},
        pollWithArena(),
        {"lua onRun"},
        pollWithArena(),
        {"widget.draw 1", "widget.draw 2"},
        kPresent,
        pollWithArena(),
        {"widget.draw 2"},
        kPresent,
        pollWithArena(),
        {"widget.draw 3"},
        kPresent,
        pollWithArena(),
        {"widget.draw 3"},
        kPresent,
        pollWithArena(),
        kPresent,
        {"window.poll", "arena.onFocusChange 1", "lua onFocusChange true", "arena.onInputEvent", "arena.onWindowClose",
         "lua onClose true", "lua onExit", "arena.poll"},
        kPresent,
    });
    EXPECT_EQ(CallLog::take(), expected);

    // Frames 1 to 4 drew the panes: into the cache, from the cache, and both at once twice.
    ASSERT_GE(frames.size(), 4u);
    const std::vector<Pixel> panes = {rgba(Color::blue), rgba(Color::black), rgba(Color::red), rgba(Color::green)};
    for(size_t frame = 0; frame < 4; ++frame) {
        for(size_t probe = 0; probe < panes.size(); ++probe) {
            // The screen's alpha is whatever the drawing left; only the colour counts.
            const Pixel got = frames[frame][probe];
            EXPECT_EQ(Pixel({got[0], got[1], got[2], 255}), panes[probe])
                << "frame " << frame + 1 << " probe " << probe;
        }
    }

    g_app.setFrameHooks(nullptr);
    g_app.deinit();
    EXPECT_FALSE(window.hasFocusChangeCallback());
    g_app.terminate();
    EXPECT_TRUE(g_app.isTerminated());
    EXPECT_TRUE(g_particles.getEffectsTypes().empty());
    EXPECT_FALSE(g_graphics.isInitialized());
    EXPECT_EQ(g_painter, nullptr);
    EXPECT_EQ(CallLog::take(), concat({{"window.hide", "lua onTerminate"}, kPoll, {"window.terminate"}}));
    CallLog::setRecording(false);
    // The handler stays after the stop; taken away, the process's own is back for the next start.
    uninstallCrashHandler();
    EXPECT_EQ(test::faultHandler(), before);
}

namespace {

// The application started against a test window (hidden, as init leaves it) with the panes'
// widget and a script that notes each onFps; turns of the frame loop are run one by one.
class FrameLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts well past the last one, so that the frame counters' second (kept
        // in g_app) is over at its first turn.
        s_lastStart += 100000;
        m_start = s_lastStart;
        m_clock.setMillis(m_start);
        g_app.setWindow(&m_window);
        g_graphics.featureSwitches().cacheBackbuffer = true;
        std::vector<std::string> args{"test_app"};
        g_app.init(args);
        g_ui.getRootWidget()->setRect(Rect(0, 0, 800, 600));
        g_lua.registerClass<PaneWidget, UIWidget>();
        const UIWidgetPtr paneWidget(new PaneWidget);
        paneWidget->setRect(Rect(0, 0, 800, 600));
        g_ui.getRootWidget()->addChild(paneWidget);
        g_lua.bindGlobalFunction("note", [](const std::string& text) { CallLog::record("lua " + text); });
        g_lua.loadBuffer("function g_app.onFps(fps) note('onFps ' .. fps) end", "@frameloop");
        g_lua.safeCall(0, 0);
        CallLog::setRecording(true);
        CallLog::take();
    }
    void TearDown() override
    {
        test::setEnv("PLAYER_SUBPIXEL_TRACE", nullptr);
        CallLog::setRecording(false);
        g_app.deinit();
        g_app.terminate();
        uninstallCrashHandler();
        CallLog::take();
    }

    // One turn at the given time (milliseconds after the test's start); the calls it made.
    Calls turnAt(stdext::ticks_t millis)
    {
        m_clock.setMillis(m_start + millis);
        g_app.frameLoopTurn();
        return CallLog::take();
    }

    // Whether the turn ended by closing a second of the frame counter; that note is taken off.
    static bool takeOnFps(Calls& calls)
    {
        if(calls.empty() || calls.back().rfind("lua onFps ", 0) != 0)
            return false;
        calls.pop_back();
        return true;
    }

    static inline stdext::ticks_t s_lastStart = 100000;
    stdext::ticks_t m_start = 0;
    ManualClock m_clock{s_lastStart};
    TestWindow m_window;
};

const Calls kBothPanesViaCache = {"window.poll", "widget.draw 1", "widget.draw 2", "window.swapBuffers"};
const Calls kBackgroundWithCache = {"window.poll", "widget.draw 2", "window.swapBuffers"};

} // namespace

TEST_F(FrameLoopTest, AHiddenWindowIsOnlyPolledAndSleptUnlessTheTraceAsksForFrames)
{
    ASSERT_FALSE(m_window.isVisible());
    g_app.setBackgroundPaneMaxFps(0);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(turnAt(0), kPoll);
    // A sleep lasts at least what it asked for, however fast the machine.
    EXPECT_GE(std::chrono::steady_clock::now() - before,
              std::chrono::milliseconds(GraphicalApplication::kHiddenSleepMillis));
    // Seconds go by without a frame or an onFps.
    EXPECT_EQ(turnAt(1500), kPoll);
    EXPECT_EQ(turnAt(3000), kPoll);

    // The trace draws frames even so, and counts them.
    test::setEnv("PLAYER_SUBPIXEL_TRACE", "1");
    Calls traced = turnAt(3001);
    EXPECT_TRUE(takeOnFps(traced));
    EXPECT_EQ(traced, kBothPanesViaCache);
    EXPECT_EQ(turnAt(4001), concat({kBothPanesViaCache, {"lua onFps 1"}}));
    test::setEnv("PLAYER_SUBPIXEL_TRACE", nullptr);
    EXPECT_EQ(turnAt(6000), kPoll);
}

TEST_F(FrameLoopTest, OnFpsComesOnceASecondWithThePreviousSecondsFrames)
{
    m_window.show();
    CallLog::take();
    g_app.setBackgroundPaneMaxFps(0);
    // The first turn closes whatever second the counter had open.
    Calls first = turnAt(0);
    EXPECT_TRUE(takeOnFps(first));
    EXPECT_EQ(first, kBothPanesViaCache);

    for(const stdext::ticks_t at : {250, 500, 750, 999})
        EXPECT_EQ(turnAt(at), kBothPanesViaCache) << at;
    // The four frames above and this turn's own, which finds the foreground drawn 1 ms ago.
    EXPECT_EQ(turnAt(1000), concat({kBackgroundWithCache, {"lua onFps 5"}}));
    EXPECT_EQ(g_app.getBackgroundPaneFps(), 5);
    EXPECT_EQ(turnAt(1999), kBothPanesViaCache);
    EXPECT_EQ(turnAt(2000), concat({kBackgroundWithCache, {"lua onFps 2"}}));
}

TEST_F(FrameLoopTest, AForegroundAt60IsCachedBetweenItsFramesOverABackgroundAt144)
{
    m_window.show();
    CallLog::take();
    g_app.setForegroundPaneMaxFps(60);
    g_app.setBackgroundPaneMaxFps(144);
    g_app.repaint();
    // Times in microseconds from here: the background is due every 6,944, the foreground
    // every 16,666.
    const auto turnAtMicros = [this](stdext::ticks_t micros) {
        m_clock.setMicros(m_start * 1000 + micros);
        g_app.frameLoopTurn();
        Calls calls = CallLog::take();
        // The second that the first turn closes is not this test's concern.
        takeOnFps(calls);
        return calls;
    };
    EXPECT_EQ(turnAtMicros(0), kBothPanesViaCache);
    EXPECT_EQ(turnAtMicros(3000), kPoll) << "the background is not due yet";
    EXPECT_EQ(turnAtMicros(7000), kBackgroundWithCache);
    EXPECT_EQ(turnAtMicros(14000), kBackgroundWithCache);
    EXPECT_EQ(turnAtMicros(17000), kPoll) << "the foreground is due, but not the background that draws it";
    EXPECT_EQ(turnAtMicros(21000), kBothPanesViaCache);
    EXPECT_EQ(turnAtMicros(28000), kBackgroundWithCache);
}
