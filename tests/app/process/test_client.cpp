#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <framework/core/instancelock.h>
#include <framework/stdext/string.h>
#include <tests/app/process/clientprocess.h>
#include <tests/app/process/clienttest.h>
#include <tests/support/tempdir.h>
#include <tests/support/userinjector.h>

namespace {} // namespace

// A lock held outside the namespace is not met: the client starts and runs its script.
TEST_F(ClientProcessTest, RunsWhileAnotherClientOfTheUserHoldsTheLock)
{
    InstanceLock inside;
    ASSERT_EQ(inside.create(kLockName), InstanceLock::Result::Created);
    inside.release();
    test::TempDir dir;
    writeFile(dir.file("init.lua"), "print('script ran') g_app.exit()\n");
    ClientProcess client({{}, dir.path().string(), {}, false});
    EXPECT_EQ(client.finish(), 0) << client.output();
    EXPECT_NE(client.output().find("script ran"), std::string::npos) << client.output();
}

TEST_F(ClientProcessTest, FailureToMakeTheLockExitsWithOneAndTheErrorCode)
{
    test::TempDir dir;
    ClientProcess client({{}, dir.path().string(), kNoDisplay, true});
    EXPECT_EQ(client.finish(), 1);
    EXPECT_EQ(client.output(),
              "Zorvanex: Unable to enforce the single-client limit.\nWindows error: 13.\nThe client will now exit.\n");
}

TEST_F(ClientProcessTest, FailingInitScriptIsFatal)
{
    test::TempDir dir;
    writeFile(dir.file("init.lua"), "error('broken on purpose')\n");
    ClientProcess client({{}, dir.path().string(), {}, false});
    closeFatalBox("Escape");
    EXPECT_EQ(client.finish(), 255);
    EXPECT_NE(client.output().find("broken on purpose"), std::string::npos) << client.output();
    EXPECT_NE(client.output().find("FATAL ERROR: Unable to run script init.lua!"), std::string::npos)
        << client.output();
}

// The first signal asks the scripts once; they refuse, and a second signal is ignored. The
// script then ends the client itself when the test drops a file.
TEST_F(ClientProcessTest, TerminateSignalAsksTheScriptsOnce)
{
    test::TempDir dir;
    writeFile(dir.file("init.lua"), R"(
        local closes = 0
        function g_app.onRun() print("running") io.stdout:flush() end
        function g_app.onClose()
          closes = closes + 1
          print("onClose " .. closes) io.stdout:flush()
          return true
        end
    )" + std::string(kEndsOnStopFile));
    ClientProcess client({{}, dir.path().string(), {}, false});
    ASSERT_TRUE(client.waitForLine("running")) << client.output();
    client.sendSignal(SIGTERM);
    ASSERT_TRUE(client.waitForLine("onClose 1")) << client.output();
    client.sendSignal(SIGTERM);
    client.sendSignal(SIGINT);
    writeFile(dir.file("stop"), "");
    EXPECT_EQ(client.finish(), 0);
    EXPECT_EQ(countOf(client.output(), "onClose"), 1) << client.output();
}

TEST_F(ClientProcessTest, SampleEndsItselfAndWritesTheFrameTrace)
{
    test::TempDir dir;
    const std::string tracePath = dir.file("frames.csv");
    // Without a window manager the display never reports the window as shown; the subpixel
    // trace switch keeps the loop drawing regardless.
    ClientProcess client({{"--quit-after", "300"},
                          ZX_SAMPLE_DIR,
                          {{"ZORVANE_FRAME_TRACE", tracePath}, {"PLAYER_SUBPIXEL_TRACE", "1"}},
                          false});
    EXPECT_EQ(client.finish(), 0) << client.output();
    EXPECT_NE(client.output().find("Startup options:  --quit-after 300"), std::string::npos) << client.output();
    // The sample's modules leave the terminal to the client's own lines.
    EXPECT_EQ(client.output().find("hello"), std::string::npos) << client.output();
    // The log file lands in the user's data folder, which is the test's own home.
    EXPECT_NE(client.userFile(".zorvanex/zorvanex.log").find("Sample client exiting"), std::string::npos);

    std::ifstream trace(tracePath);
    std::string line;
    ASSERT_TRUE(std::getline(trace, line));
    EXPECT_EQ(line, "t_us,interval_us,render_us,swap_us,flush_us,mode,refresh_hz,foreground");
    int rows = 0;
    while(std::getline(trace, line)) {
        const std::vector<std::string> fields = stdext::split(line, ",");
        ASSERT_EQ(fields.size(), 8u) << line;
        if(rows == 0) {
            EXPECT_EQ(fields[1], "0"); // the first frame has no interval
        }
        EXPECT_EQ(fields[5], "3") << line; // limited to 60 frames a second
        ++rows;
    }
    // At most 60 frames a second for 0.3 s; a loaded machine may draw far fewer.
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 60);
}

// Event callbacks are held weakly, so the sample must hold its own: a full collection after
// it has scheduled its events must not stop it from ending by itself, nor its hello module's
// event from running. A bound that this test's code holds ends a client whose events were
// lost; it is far beyond the time a start-up takes on a loaded machine, where both events
// could otherwise fall due in one turn.
TEST_F(ClientProcessTest, SampleEndsItselfAfterAGarbageCollection)
{
    test::TempDir dir;
    std::filesystem::copy(ZX_SAMPLE_DIR, dir.path(), std::filesystem::copy_options::recursive);
    std::ofstream(dir.file("init.lua"), std::ios::app) << R"(
collectgarbage()
testBound = function() g_logger.info("test bound reached") g_app.exit() end
g_dispatcher.scheduleEvent(testBound, 120000)
local sampleOnRun = g_app.onRun
function g_app.onRun() sampleOnRun() collectgarbage() end
local sampleOnExit = g_app.onExit
function g_app.onExit() g_logger.info("hello's event ran: " .. tostring(hello.eventRan)) sampleOnExit() end
)";
    ClientProcess client({{"--quit-after", "300"}, dir.path().string(), {{"PLAYER_SUBPIXEL_TRACE", "1"}}, false});
    EXPECT_EQ(client.finish(), 0) << client.output();
    EXPECT_NE(client.output().find("hello's event ran: true"), std::string::npos) << client.output();
    EXPECT_NE(client.output().find("Sample client exiting"), std::string::npos) << client.output();
    EXPECT_EQ(client.output().find("test bound reached"), std::string::npos) << client.output();
}

// Every program-wide object that exists is built in its place of the table and destroyed in
// the reverse order, also by a client that never starts.
TEST_F(ClientProcessTest, SingletonsAreBuiltInTableOrderAndDestroyedInReverse)
{
    InstanceLock running;
    ASSERT_EQ(running.create(kLockName), InstanceLock::Result::Created);
    test::TempDir dir;
    ClientProcess client({{}, dir.path().string(), {{"ZORVANEX_SINGLETON_TRACE", "1"}, {"DISPLAY", ""}}, false});
    EXPECT_EQ(client.finish(), 0);

    const std::vector<std::string> table = {
        "message modes", "g_creatures",    "g_towns",   "g_houses", "g_things",          "g_sprites",
        "g_minimap",     "g_map",          "g_shaders", "g_game",   "network context",   "g_sounds",
        "g_app",         "g_mouse",        "g_window",  "g_ui",     "g_textures",        "g_particles",
        "g_graphics",    "g_framebuffers", "g_fonts",   "g_lua",    "g_resources",       "g_modules",
        "g_logger",      "g_dispatcher",   "g_configs", "g_clock",  "g_asyncDispatcher", "start instant",
        "g_crypt"};
    std::vector<std::string> constructed;
    std::vector<std::string> destroyed;
    std::istringstream lines(client.output());
    std::string line;
    while(std::getline(lines, line)) {
        if(stdext::starts_with(line, "construct "))
            constructed.push_back(line.substr(10));
        else if(stdext::starts_with(line, "destroy "))
            destroyed.push_back(line.substr(8));
    }
    // Every row of the table marks its place.
    EXPECT_EQ(constructed, table);
    EXPECT_EQ(destroyed, std::vector<std::string>(table.rbegin(), table.rend()));
}

// A real click under the private display reaches a widget's onClick through the UI manager.
TEST_F(ClientProcessTest, ClickOnTheWindowReachesAWidget)
{
    test::TempDir dir;
    writeFile(dir.file("init.lua"), R"(
        g_window.setTitle("ZorvanexClickTest")
        local button = UIWidget.create()
        button:setId("button")
        g_ui.getRootWidget():addChild(button)
        button:setRect({x = 10, y = 10, width = 100, height = 60})
        function button.onClick(self, pos)
          print("clicked " .. self:getId() .. " " .. pos.x .. " " .. pos.y) io.stdout:flush()
          g_app.exit()
        end
        function g_app.onRun() print("running") io.stdout:flush() end
    )");
    ClientProcess client({{}, dir.path().string(), {}, false});
    ASSERT_TRUE(client.waitForLine("running")) << client.output();
    UserInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexClickTest");
    ASSERT_NE(window, 0u) << client.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    injector.moveTo(window, 40, 30);
    injector.click(1);
    ASSERT_TRUE(client.waitForLine("clicked button 40 30")) << client.output();
    EXPECT_EQ(client.finish(), 0) << client.output();
}

// Keys typed on the private display reach a focused text edit of the running client: characters
// with and without Shift, a blank and a Backspace.
TEST_F(ClientProcessTest, TypingReachesAFocusedTextEdit)
{
    test::TempDir dir;
    writeFile(dir.file("init.lua"), R"(
        g_window.setTitle("ZorvanexTypingTest")
        edit = UITextEdit.create()
        edit:setId("edit")
        g_ui.getRootWidget():addChild(edit)
        edit:setRect({x = 10, y = 10, width = 200, height = 20})
        edit:focus()
        function edit.onTextChange(self, text)
          print("text [" .. text .. "] cursor " .. self:getCursorPos()) io.stdout:flush()
          if text == "Hi 5" then g_app.exit() end
        end
        function g_app.onRun() print("running") io.stdout:flush() end
    )");
    ClientProcess client({{}, dir.path().string(), {}, false});
    ASSERT_TRUE(client.waitForLine("running")) << client.output();
    UserInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexTypingTest");
    ASSERT_NE(window, 0u) << client.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    injector.focus(window);
    injector.key("Shift_L", true);
    injector.tap("h");
    injector.key("Shift_L", false);
    for(const char* keysym : {"i", "x", "BackSpace", "space", "5"})
        injector.tap(keysym);
    ASSERT_TRUE(client.waitForLine("text [Hi 5] cursor 4")) << client.output();
    EXPECT_EQ(countOf(client.output(), "text [Hix] cursor 3"), 1) << client.output();
    EXPECT_EQ(client.finish(), 0) << client.output();
}

// The arena starts after init.lua; a wrong ability bar leaves the client without it, with one
// error line, and the client runs on.
TEST_F(ClientProcessTest, TheArenaStartsAfterTheInitScriptOrIsLeftOutWithOneErrorLine)
{
    const auto bar = [](int slots) {
        std::string text = "UIWidget\n";
        for(int n = 1; n <= slots; ++n) {
            text += "  UIWidget\n    id: slot" + std::to_string(n) + "\n";
            for(const char* id : {"rank", "upgrade"})
                text += "    UIWidget\n      id: " + std::string(id) + "\n";
            text += "    UIWidget\n      id: button\n";
            for(const char* id : {"icon", "sweep", "number", "state"})
                text += "      UIWidget\n        id: " + std::string(id) + "\n";
        }
        return text;
    };
    for(const int slots : {4, 5}) {
        test::TempDir dir;
        std::filesystem::create_directories(dir.file("arena-hud"));
        writeFile(dir.file("arena-hud/abilitybar.qzui"), bar(slots));
        writeFile(dir.file("styles.qzui"), "Panel < UIWidget\n");
        writeFile(dir.file("init.lua"), "g_ui.importStyle('/styles') print('script ran') g_app.exit()\n");
        ClientProcess client({{}, dir.path().string(), {}, false});
        EXPECT_EQ(client.finish(), 0) << client.output();
        const std::string& output = client.output();
        const size_t ran = output.find("script ran");
        const size_t ready =
            output.find("ZAZ Arena client ready; arena mode requires server admission (Arena Master).");
        const int failed =
            countOf(output, "ZAZ Arena could not be initialised; the arena is unavailable in this session.");
        ASSERT_NE(ran, std::string::npos) << output;
        if(slots == 4) {
            EXPECT_NE(ready, std::string::npos) << output;
            EXPECT_GT(ready, ran);
            EXPECT_EQ(failed, 0) << output;
        } else {
            EXPECT_EQ(ready, std::string::npos) << output;
            EXPECT_EQ(failed, 1) << output;
        }
    }
}
