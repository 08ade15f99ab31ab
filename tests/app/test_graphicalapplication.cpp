#include <gtest/gtest.h>

#include <csignal>

#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>
#include <framework/placeholders/placeholderarena.h>
#include <framework/placeholders/placeholderlog.h>
#include <framework/stdext/cast.h>
#include <tests/app/testwindow.h>
#include <tests/support/manualclock.h>

namespace {

using Calls = std::vector<std::string>;

// The network's poll is the real one and leaves no note; NetworkCompletionsRunInTheApplicationsPoll checks it.
const Calls kPoll = {"sound.poll", "window.poll", "particles.poll", "textures.poll"};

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

const std::string kFullRect = stdext::to_string(Rect(0, 0, 800, 600));

// The background pane, then the cached foreground laid over it.
Calls backgroundWithCache()
{
    return {"ui.render 2", "painter.setColor " + stdext::to_string(Color::white), "painter.setOpacity " + stdext::to_string(1.0f),
            "painter.drawTexturedRect " + kFullRect + " " + kFullRect};
}

Calls foregroundIntoCache()
{
    return concat({{"painter.setAlphaWriting 1", "painter.clear " + stdext::to_string(Color::alpha), "ui.render 1",
                    "texture.copyFromScreen " + kFullRect, "painter.clear " + stdext::to_string(Color::black),
                    "painter.setAlphaWriting 0"},
                   backgroundWithCache()});
}

const Calls kPresent = {"arena.render", "window.swapBuffers"};

} // namespace

// The whole life of the application against the placeholders: start, the first polls, the
// four ways of drawing a frame, a window close that the scripts accept, and the stop.
TEST(GraphicalApplication, StartFrameLoopAndStopTrace)
{
    ManualClock clock(10000);
    TestWindow window;
    g_app.setWindow(&window);
    g_graphics.setCanCacheBackbuffer(true);
    PlaceholderLog::setRecording(true);

    std::vector<std::string> args{"test_app"};
    struct sigaction before{};
    sigaction(SIGSEGV, nullptr, &before);
    g_app.init(args);
    // The crash handler is the platform's own: it took over the fatal signals.
    struct sigaction after{};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_NE(after.sa_sigaction, before.sa_sigaction);
    EXPECT_EQ(after.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK);
    EXPECT_EQ(PlaceholderLog::take(), (Calls{"window.init", "window.hide", "ui.init",
                                             "graphics.init", "graphics.resize 800 600", "ui.resize 800 600", "sound.init"}));
    EXPECT_EQ(g_app.getForegroundPaneMaxFps(), 60);
    EXPECT_EQ(g_app.getBackgroundPaneMaxFps(), 60);
    EXPECT_EQ(g_app.getPresentationMode(), "limit");

    // Scripts note their events in the same log.
    g_lua.bindGlobalFunction("note", [](const std::string& text) { PlaceholderLog::record("lua " + text); });
    g_lua.loadBuffer(R"(
        function g_app.onRun() note("onRun") end
        function g_app.onClose() note("onClose " .. tostring(g_app.isOnInputEvent())) end
        function g_app.onExit() note("onExit") return true end
        function g_app.onTerminate() note("onTerminate") end
        g_window.onFocusChange = function(focused) note("onFocusChange " .. tostring(focused)) end
    )", "@trace");
    g_lua.safeCall(0, 0);

    PlaceholderArena::start();
    g_app.setFrameHooks(PlaceholderArena::instance());
    EXPECT_EQ(PlaceholderLog::take(), Calls{"arena.start"});
    // Every background frame may draw; the foreground keeps its own rate of 60.
    g_app.setBackgroundPaneMaxFps(0);

    const auto noAction = [](TestWindow&) {};
    window.queuePollAction(noAction); // before the window is shown
    window.queuePollAction(noAction); // after
    // Frame 1: the resize asked for a repaint, so the foreground is due and goes into the cache.
    window.queuePollAction(noAction);
    // Frame 2: same time, foreground not due: the background with the cache.
    window.queuePollAction(noAction);
    // Frame 3: no cache: both panes at once.
    window.queuePollAction([](TestWindow&) { g_graphics.setCanCacheBackbuffer(false); });
    // Frame 4: the arena owns the frame while the foreground is due: no pane is drawn.
    window.queuePollAction([&clock](TestWindow&) {
        g_graphics.setCanCacheBackbuffer(true);
        PlaceholderArena::instance()->setOwnsFrame(true);
        clock.advance(20);
    });
    // Frame 5: focus, input and a window close; the arena still owns the frame and asked for a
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
        pollWithArena(), {"window.show"}, pollWithArena(), {"lua onRun"},
        pollWithArena(), foregroundIntoCache(), kPresent,
        pollWithArena(), backgroundWithCache(), kPresent,
        pollWithArena(), {"ui.render 3"}, kPresent,
        pollWithArena(), kPresent,
        {"sound.poll", "window.poll", "arena.onFocusChange 1", "lua onFocusChange true", "arena.onInputEvent",
         "ui.inputEvent 2", "arena.onWindowClose", "lua onClose true", "lua onExit", "particles.poll",
         "textures.poll", "arena.poll"},
        kPresent,
    });
    EXPECT_EQ(PlaceholderLog::take(), expected);

    g_app.setFrameHooks(nullptr);
    PlaceholderArena::shutdown();
    g_app.deinit();
    EXPECT_FALSE(window.hasFocusChangeCallback());
    g_app.terminate();
    EXPECT_TRUE(g_app.isTerminated());
    EXPECT_EQ(PlaceholderLog::take(), concat({{"arena.shutdown", "window.hide", "lua onTerminate"}, kPoll,
                                              {"particles.terminate", "ui.terminate", "sound.terminate",
                                               "graphics.terminate", "window.terminate"}}));
    PlaceholderLog::setRecording(false);
}
